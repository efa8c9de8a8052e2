#pragma once
// The program's icon: what the window shows at the end of an entry, a
// shuffled cloud of light-red points under the light-green diagonal of the
// sorted array, on black. A light-grey edge and a clear margin around the
// black keep it apart from dark panels and light ones alike. The window sets
// it at run time; the build writes the menu's PNG files from the same
// drawing.
#include <cstdint>
#include <vector>

namespace platform {

inline constexpr int ICON_MIN_SIZE = 16;
inline constexpr int ICON_MAX_SIZE = 1024;
// The one size that the window hands to the window manager, which scales it.
inline constexpr int WINDOW_ICON_SIZE = 64;

// size x size pixels row by row, four bytes each: red, green, blue and alpha
// (0 clear, 255 opaque). The picture depends on size alone, which must lie
// within ICON_MIN_SIZE and ICON_MAX_SIZE.
std::vector<std::uint8_t> DrawIcon(int size);

}  // namespace platform
