# Writes the C++ source of platform::FONT_GLYPHS from a gzipped PSF1 console
# font with a unicode table. Run as
#   cmake -DGZIP=... -DFONT=<font.psf.gz> -DWORK=<scratch.psf> -DOUTPUT=<source.cpp> -P generate_font.cmake
#
# A byte value b gets the glyph whose unicode entry lists the code point b
# (Latin-1 reading); the font's own glyph order is not the character order.
# Printable ASCII must all be there; any other byte without a glyph is blank.
cmake_minimum_required(VERSION 3.25)

foreach(var GZIP FONT WORK OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "generate_font.cmake: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND "${GZIP}" -dc "${FONT}" OUTPUT_FILE "${WORK}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "generate_font.cmake: cannot decompress ${FONT}")
endif()
file(READ "${WORK}" hex HEX)
string(LENGTH "${hex}" hex_length)

# Byte i of the file is hex digits 2i and 2i + 1.
function(read_byte offset out)
  math(EXPR at "${offset} * 2")
  string(SUBSTRING "${hex}" ${at} 2 digits)
  math(EXPR value "0x${digits}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

if(hex_length LESS 8)
  message(FATAL_ERROR "generate_font.cmake: ${FONT} is too short for a PSF font")
endif()
string(SUBSTRING "${hex}" 0 4 magic)
if(NOT magic STREQUAL "3604")
  message(FATAL_ERROR "generate_font.cmake: ${FONT} is not a PSF1 font")
endif()
read_byte(2 mode)
read_byte(3 glyph_height)
if(NOT glyph_height EQUAL 16)
  message(FATAL_ERROR "generate_font.cmake: ${FONT} has ${glyph_height}-row glyphs, not 16")
endif()
math(EXPR has_table "${mode} & 2")
if(has_table EQUAL 0)
  message(FATAL_ERROR "generate_font.cmake: ${FONT} has no unicode table")
endif()
math(EXPR many "${mode} & 1")
if(many)
  set(glyph_count 512)
else()
  set(glyph_count 256)
endif()

# The table: for each glyph in turn, 16-bit little-endian code points up to
# 0xFFFF; after a 0xFFFE come sequences of combining characters, which no
# single byte can stand for.
math(EXPR table_start "4 + ${glyph_count} * 16")
math(EXPR file_length "${hex_length} / 2")
set(offset ${table_start})
set(glyph 0)
set(in_sequence FALSE)
while(glyph LESS glyph_count)
  math(EXPR next "${offset} + 1")
  if(next GREATER_EQUAL file_length)
    message(FATAL_ERROR "generate_font.cmake: the unicode table of ${FONT} ends early")
  endif()
  read_byte(${offset} low)
  read_byte(${next} high)
  math(EXPR code "${high} * 256 + ${low}")
  math(EXPR offset "${offset} + 2")
  if(code EQUAL 65535)
    math(EXPR glyph "${glyph} + 1")
    set(in_sequence FALSE)
  elseif(code EQUAL 65534)
    set(in_sequence TRUE)
  elseif(NOT in_sequence AND code LESS 256 AND NOT DEFINED glyph_of_${code})
    set(glyph_of_${code} ${glyph})
  endif()
endwhile()

foreach(code RANGE 32 126)
  if(NOT DEFINED glyph_of_${code})
    message(FATAL_ERROR "generate_font.cmake: ${FONT} has no glyph for character ${code}")
  endif()
endforeach()

set(body "")
foreach(code RANGE 0 255)
  if(DEFINED glyph_of_${code})
    math(EXPR at "(4 + ${glyph_of_${code}} * 16) * 2")
    string(SUBSTRING "${hex}" ${at} 32 rows)
    string(REGEX REPLACE "(..)" "0x\\1," rows "${rows}")
    string(APPEND body "    {${rows}},  // ${code}\n")
  else()
    string(APPEND body "    {},  // ${code}: not in the font\n")
  endif()
endforeach()

get_filename_component(font_name "${FONT}" NAME)
file(WRITE "${OUTPUT}"
  "// Generated at build time from ${font_name}; do not edit.\n"
  "#include \"platform/font.hpp\"\n\n"
  "namespace platform {\n\n"
  "const std::uint8_t FONT_GLYPHS[256][16] = {\n"
  "${body}"
  "};\n\n"
  "}  // namespace platform\n")
