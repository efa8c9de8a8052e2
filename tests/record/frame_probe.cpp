// Reads a decoded video frame back as the program's screen: a raw rgb24
// frame of 640x480 screen pixels, each an S x S block, taken to the nearest
// palette colour at the block's centre, so that a lossy encoding still reads.
//
//   frame_probe FRAME.rgb SCALE
//
// Prints the text of the results column (rows 1 to 29, columns 59 to 80) and
// of the status row (row 30, columns 60 to 80), one "row N: text" line each,
// a cell that matches no glyph well enough as '?'; then "diagonal: N" for the
// elements i whose point (i, i) is light green, "off-diagonal: M" for the
// other lit pixels of the plot square, and "falling: K" for the lit points
// (i, 461 - i), where a descending array lies.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/font.hpp"
#include "platform/screen.hpp"
#include "platform/text.hpp"

namespace {

constexpr int ELEMENT_COUNT = 460;
constexpr int MOST_WRONG_PIXELS_IN_A_CELL = 12;

using platform::ColourIndex;

std::vector<ColourIndex> Classify(const std::vector<unsigned char>& rgb, int scale) {
  const int width = platform::SCREEN_WIDTH * scale;
  std::vector<ColourIndex> screen(
      static_cast<std::size_t>(platform::SCREEN_WIDTH) * platform::SCREEN_HEIGHT);
  for (int y = 0; y < platform::SCREEN_HEIGHT; ++y) {
    for (int x = 0; x < platform::SCREEN_WIDTH; ++x) {
      const std::size_t at =
          (static_cast<std::size_t>(y * scale + scale / 2) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x * scale + scale / 2)) * 3;
      int best = 0;
      int best_distance = 1 << 30;
      for (std::size_t c = 0; c < platform::PALETTE.size(); ++c) {
        const int dr = rgb[at] - platform::PALETTE[c].red;
        const int dg = rgb[at + 1] - platform::PALETTE[c].green;
        const int db = rgb[at + 2] - platform::PALETTE[c].blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
          best_distance = distance;
          best = static_cast<int>(c);
        }
      }
      screen[static_cast<std::size_t>(y * platform::SCREEN_WIDTH + x)] =
          static_cast<ColourIndex>(best);
    }
  }
  return screen;
}

char ReadCell(const std::vector<ColourIndex>& screen, int row, int column) {
  char best = '?';
  int fewest = MOST_WRONG_PIXELS_IN_A_CELL + 1;
  for (int byte = 0x20; byte <= 0x7e; ++byte) {
    int wrong = 0;
    for (int y = 0; y < platform::CELL_HEIGHT; ++y) {
      for (int x = 0; x < platform::CELL_WIDTH; ++x) {
        const bool ink = (platform::FONT_GLYPHS[byte][y] & (0x80u >> x)) != 0;
        const ColourIndex shown = screen[static_cast<std::size_t>(
            ((row - 1) * platform::CELL_HEIGHT + y) * platform::SCREEN_WIDTH +
            (column - 1) * platform::CELL_WIDTH + x)];
        if (shown != (ink ? platform::COLOUR_WHITE : platform::COLOUR_BLACK)) ++wrong;
      }
    }
    if (wrong < fewest) {
      fewest = wrong;
      best = static_cast<char>(byte);
    }
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: frame_probe FRAME.rgb SCALE\n");
    return 2;
  }
  const int scale = std::atoi(argv[2]);
  std::ifstream file(argv[1], std::ios::binary);
  const std::vector<unsigned char> rgb((std::istreambuf_iterator<char>(file)),
                                       std::istreambuf_iterator<char>());
  const std::size_t expected = static_cast<std::size_t>(platform::SCREEN_WIDTH) *
                               platform::SCREEN_HEIGHT * static_cast<std::size_t>(scale) *
                               static_cast<std::size_t>(scale) * 3;
  if (scale < 1 || rgb.size() != expected) {
    std::fprintf(stderr, "frame_probe: %s holds %zu bytes, not %zu\n", argv[1], rgb.size(),
                 expected);
    return 2;
  }
  const std::vector<ColourIndex> screen = Classify(rgb, scale);
  for (int row = 1; row <= platform::TEXT_ROWS; ++row) {
    std::string text;
    for (int column = row == platform::TEXT_ROWS ? 60 : 59; column <= platform::TEXT_COLUMNS;
         ++column) {
      text.push_back(ReadCell(screen, row, column));
    }
    std::printf("row %d: %s\n", row, text.c_str());
  }
  int diagonal = 0;
  int off_diagonal = 0;
  int falling = 0;
  for (int y = 0; y <= ELEMENT_COUNT; ++y) {
    for (int x = 0; x <= ELEMENT_COUNT; ++x) {
      const ColourIndex c = screen[static_cast<std::size_t>(y * platform::SCREEN_WIDTH + x)];
      if (x == y && x >= 1 && c == platform::COLOUR_LIGHT_GREEN) {
        ++diagonal;
      } else if (c != platform::COLOUR_BLACK) {
        ++off_diagonal;
      }
      if (x >= 1 && x + y == ELEMENT_COUNT + 1 && c != platform::COLOUR_BLACK) ++falling;
    }
  }
  std::printf("diagonal: %d\noff-diagonal: %d\nfalling: %d\n", diagonal, off_diagonal, falling);
  return 0;
}
