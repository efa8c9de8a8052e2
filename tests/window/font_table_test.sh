#!/usr/bin/env bash
# The glyph table generator on small made-up PSF1 fonts whose glyph order is
# not the character order, so that only a generator reading the unicode table
# puts each character's glyph under its byte.
#   font_table_test.sh CMAKE GENERATOR_SCRIPT GZIP
set -euo pipefail
cmake=$1 generator=$2 gzip=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for ((i = 0; i < 256; ++i)); do printf -v escape[i] '\\x%02x' "$i"; done
byte() { printf "${escape[$1]}"; }
code() { byte $(($1 & 255)); byte $(($1 >> 8)); }

# make_font NAME MODE [SKIP_CODE]: 256 glyphs, glyph g all rows g, listing the
# code point (7g + 3) mod 256 (a permutation), except SKIP_CODE. Glyph 0 also
# lists a combining sequence for 'A' that stands for no single byte.
make_font() {
  local name=$1 mode=$2 skip=${3:--1}
  {
    byte 0x36; byte 0x04; byte "$mode"; byte 16
    for ((g = 0; g < 256; ++g)); do
      for ((row = 0; row < 16; ++row)); do byte "$g"; done
    done
    if (( mode & 2 )); then
      for ((g = 0; g < 256; ++g)); do
        local c=$(((7 * g + 3) % 256))
        [ "$c" -ne "$skip" ] && code "$c"
        (( g == 0 )) && { code 0xfffe; code 0x41; code 0x301; }
        code 0xffff
      done
    fi
  } >"$work/$name.psf"
  "$gzip" -c "$work/$name.psf" >"$work/$name.psf.gz"
}

generate() {
  "$cmake" -DGZIP="$gzip" -DFONT="$work/$1.psf.gz" -DWORK="$work/$1.work" \
    -DOUTPUT="$work/$1.cpp" -P "$generator"
}

make_font shuffled 2
generate shuffled >/dev/null
for ((c = 0; c < 256; ++c)); do
  glyph=$((((c - 3) * 183 % 256 + 256) % 256))  # 183 is 7's inverse mod 256
  printf -v row '0x%02x,' "$glyph"
  printf '    {%s},  // %d\n' "$row$row$row$row$row$row$row$row$row$row$row$row$row$row$row$row" "$c"
done >"$work/expected.txt"
found=$(grep -cxFf "$work/expected.txt" "$work/shuffled.cpp" || true)
[ "$found" -eq 256 ] || {
  grep -vxFf "$work/shuffled.cpp" "$work/expected.txt" | head -n 3 >&2
  fail "only $found of 256 bytes hold the glyph that the unicode table names (missing lines above)"
}
echo "every byte holds the glyph that the unicode table names for it"

# Byte 'A' is not in this font's single code points: a printable character
# without a glyph stops the build. ((65 - 3) * 183 mod 256 is glyph 82.)
make_font no_a 2 65
if generate no_a >"$work/no_a.log" 2>&1; then fail "a font without 'A' was accepted"; fi
grep -q "character 65" "$work/no_a.log" || { cat "$work/no_a.log"; fail "wrong complaint"; }

make_font no_table 0
if generate no_table >"$work/no_table.log" 2>&1; then fail "a font without a unicode table was accepted"; fi
grep -q "unicode" "$work/no_table.log" || { cat "$work/no_table.log"; fail "wrong complaint"; }
echo "fonts that cannot give printable ASCII are refused"
