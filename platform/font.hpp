#pragma once
// 8x16 glyphs for the 256 byte values, compiled into the program. Row 0 is the
// top; bit 7 of a row byte is the leftmost pixel.
#include <cstdint>

namespace platform {

extern const std::uint8_t FONT_GLYPHS[256][16];

}  // namespace platform
