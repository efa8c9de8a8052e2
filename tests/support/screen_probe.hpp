#pragma once
// Reading the in-memory screen back in the tests.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen.hpp"

namespace platform::testing {

struct Pixel {
  int x, y;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

// Every pixel of the box (inclusive) that is not colour 0.
inline std::vector<Pixel> LitPixels(int x1, int y1, int x2, int y2) {
  std::vector<Pixel> lit;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (PixelAt(x, y) != COLOUR_BLACK) lit.push_back({x, y});
    }
  }
  return lit;
}

// The text of a row of the grid, read back by matching each cell against the
// glyphs of printable ASCII; '?' for a cell that matches none.
std::string ReadTextRow(int row, int first_column = 1, int last_column = 80);

}  // namespace platform::testing
