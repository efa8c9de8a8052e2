/*
 * Reads text back off the in-memory screen by comparing glyph bitmaps with grid cells pixel by
 * pixel. CellShows tests one glyph against one cell, and ReadTextRow tries the printable glyphs in
 * ASCII order for each column.
 */
#include "support/screen_probe.hpp"

#include "platform/font.hpp"
#include "platform/text.hpp"

namespace platform::testing {
namespace {

bool CellShows(int row, int column, unsigned char byte) {
  // Rows and columns count from 1, so cell (1, 1) starts at pixel (0, 0), and column 3 starts at x
  // = 2 * CELL_WIDTH.
  const int left = (column - 1) * CELL_WIDTH;
  const int top = (row - 1) * CELL_HEIGHT;
  for (int y = 0; y < CELL_HEIGHT; ++y) {
    for (int x = 0; x < CELL_WIDTH; ++x) {
      // Bit 7 of a glyph row is the cell's leftmost pixel. Set bits must be white and clear bits
      // black, so any other colour fails the match.
      const bool lit = (FONT_GLYPHS[byte][y] & (0x80u >> x)) != 0;
      if (PixelAt(left + x, top + y) != (lit ? COLOUR_WHITE : COLOUR_BLACK)) return false;
    }
  }
  return true;
}

}  // namespace

std::string ReadTextRow(int row, int first_column, int last_column) {
  std::string text;
  for (int column = first_column; column <= last_column; ++column) {
    char shown = '?';
    // The space first: an empty cell reads as a blank.
    for (int byte = 0x20; byte <= 0x7e; ++byte) {
      if (CellShows(row, column, static_cast<unsigned char>(byte))) {
        shown = static_cast<char>(byte);
        break;
      }
    }
    text.push_back(shown);
  }
  return text;
}

}  // namespace platform::testing
