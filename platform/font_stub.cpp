#include "platform/font.hpp"

namespace platform {

// Placeholder until the glyphs are generated from the console font.
const std::uint8_t FONT_GLYPHS[256][16] = {};

}  // namespace platform
