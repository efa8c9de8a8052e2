// The in-memory screen read back pixel by pixel: text cells, the glyphs,
// boxes and points, each checked over the whole screen so that a stray pixel
// anywhere fails.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/font.hpp"
#include "platform/open_screen.hpp"
#include "platform/os/application.hpp"
#include "platform/screen.hpp"
#include "platform/text.hpp"

namespace platform {
namespace {

// Both corners are inclusive, so {5, 5, 5, 5} holds exactly one pixel; the empty {} is used only
// where nothing is drawn.
struct Box {
  int x1, y1, x2, y2;  // inclusive
  bool Holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// What a pixel of the whole screen should be, given its position.
template <typename Expected>
::testing::AssertionResult ScreenIs(Expected expected) {
  // Every wrong pixel is counted but only the first is described, so a failure stays one line and
  // still shows how much of the screen is off.
  int wrong = 0;
  auto failure = ::testing::AssertionFailure();
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      const int want = expected(x, y);
      const int got = PixelAt(x, y);
      // The post-increment makes this true only for the first mismatch.
      if (got != want && wrong++ == 0) {
        failure << "first wrong pixel (" << x << ", " << y << ") is " << got << ", expected "
                << want;
      }
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return failure << "; " << wrong << " pixels wrong";
}

// Each row of a glyph is one byte whose highest bit is the leftmost pixel: x = 0 tests 0x80 and x
// = 7 tests 0x01.
bool GlyphLit(unsigned char byte, int x, int y) {
  return (FONT_GLYPHS[byte][y] & (0x80u >> x)) != 0;
}

// The colour that text puts at pixel (x, y) of the cell at row, column when it
// shows byte there; -1 when the pixel is outside that cell.
int CellColour(int row, int column, unsigned char byte, int x, int y) {
  // Rows and columns count from 1, so row 3, column 5 starts at x = 4 * CELL_WIDTH and y = 2 *
  // CELL_HEIGHT.
  const int left = (column - 1) * CELL_WIDTH;
  const int top = (row - 1) * CELL_HEIGHT;
  if (x < left || x >= left + CELL_WIDTH || y < top || y >= top + CELL_HEIGHT) return -1;
  return GlyphLit(byte, x - left, y - top) ? COLOUR_WHITE : COLOUR_BLACK;
}

// A cell expected after printing: its 1-based row and column and the character it shows.
struct Cell {
  int row, column;
  char shown;
};

// Every test starts from the screen OpenScreen leaves, all black with the cursor at row 1, column
// 1.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenScreen(); }
};

// Outside RunApplication, OpenScreen reports no display, yet it still wipes whatever was drawn and
// sends the cursor home.
TEST_F(ScreenTest, OpeningOutsideTheApplicationClearsAndHomes) {
  FillBox(0, 0, 639, 479, COLOUR_LIGHT_RED);
  LocateText(7, 9);
  EXPECT_FALSE(OpenScreen());
  EXPECT_TRUE(ScreenIs([](int, int) { return COLOUR_BLACK; }));
  EXPECT_EQ(CursorPosition(), (TextCursor{1, 1}));
}

// Text over a coloured background: the printed cells show exactly their
// glyphs in 15 on 0, and every pixel beyond them keeps its colour.
TEST_F(ScreenTest, PrintedTextPaintsExactlyItsCells) {
  // The box covers every pixel of the screen, so any pixel outside the three printed cells must
  // still be light red afterwards.
  FillBox(0, 0, 639, 479, COLOUR_LIGHT_RED);
  LocateText(3, 5);
  PrintText("Ab|");
  const std::vector<Cell> cells{{3, 5, 'A'}, {3, 6, 'b'}, {3, 7, '|'}};
  EXPECT_TRUE(ScreenIs([&](int x, int y) {
    for (const Cell& cell : cells) {
      const int colour = CellColour(cell.row, cell.column, static_cast<unsigned char>(cell.shown), x, y);
      if (colour >= 0) return colour;
    }
    return static_cast<int>(COLOUR_LIGHT_RED);
  }));
  // The cursor ends one column past the last character printed: 5 + 3 = 8.
  EXPECT_EQ(CursorPosition(), (TextCursor{3, 8}));
}

// Starting at column 79, 'x' and 'y' take columns 79 and 80 and 'z' wraps to row 3, column 1,
// which leaves the cursor at row 3, column 2.
TEST_F(ScreenTest, TextPastColumn80GoesOnAtColumn1OfTheNextRow) {
  LocateText(2, 79);
  PrintText("xyz");
  const std::vector<Cell> cells{{2, 79, 'x'}, {2, 80, 'y'}, {3, 1, 'z'}};
  EXPECT_TRUE(ScreenIs([&](int x, int y) {
    for (const Cell& cell : cells) {
      const int colour = CellColour(cell.row, cell.column, static_cast<unsigned char>(cell.shown), x, y);
      if (colour >= 0) return colour;
    }
    return static_cast<int>(COLOUR_BLACK);
  }));
  EXPECT_EQ(CursorPosition(), (TextCursor{3, 2}));
}

// Each byte outside 0x20 to 0x7e still takes a cell, painted wholly black, so the three bytes
// blank the first three cells of row 1.
TEST_F(ScreenTest, BytesOutsidePrintableAsciiPaintBlankCells) {
  FillBox(0, 0, 639, 479, COLOUR_LIGHT_GREEN);
  LocateText(1, 1);
  PrintText("\x01\x7f\xe9");
  EXPECT_TRUE(ScreenIs([](int x, int y) {
    return x < 3 * CELL_WIDTH && y < CELL_HEIGHT ? COLOUR_BLACK : COLOUR_LIGHT_GREEN;
  }));
}

// The glyph table comes from the console font's unicode table; a table read
// in the font's own glyph order, or not at all, fails these.
struct GlyphShape {
  // The ranges are loose enough for any ordinary console font, but tight enough that a glyph from
  // the wrong position in the table lands outside them.
  char character;
  int min_lit, max_lit;        // how many of its 128 pixels are lit
  int top_row, bottom_row;     // the rows that lit pixels stay within
  int left_column, right_column;
};

class GlyphShapeTest : public ::testing::TestWithParam<GlyphShape> {};

// Each lit pixel must lie inside the character's bounds, and the total lit must fall within its
// range; a blank glyph passes only where min_lit is 0.
TEST_P(GlyphShapeTest, LitPixelsStayWhereTheCharacterIs) {
  const GlyphShape& shape = GetParam();
  const auto byte = static_cast<unsigned char>(shape.character);
  int lit = 0;
  for (int y = 0; y < CELL_HEIGHT; ++y) {
    for (int x = 0; x < CELL_WIDTH; ++x) {
      if (!GlyphLit(byte, x, y)) continue;
      ++lit;
      EXPECT_TRUE(y >= shape.top_row && y <= shape.bottom_row && x >= shape.left_column &&
                  x <= shape.right_column)
          << "pixel (" << x << ", " << y << ")";
    }
  }
  EXPECT_GE(lit, shape.min_lit);
  EXPECT_LE(lit, shape.max_lit);
}

// Each test is named after the character's code, for example ' ' becomes Char32, since test names
// cannot hold punctuation.
INSTANTIATE_TEST_SUITE_P(
    Characters, GlyphShapeTest,
    ::testing::Values(GlyphShape{' ', 0, 0, 0, 15, 0, 7},
                      GlyphShape{'|', 10, 30, 0, 15, 2, 5},   // a tall stroke, one or two wide
                      GlyphShape{'l', 10, 40, 0, 15, 0, 7},
                      GlyphShape{'-', 3, 16, 4, 11, 0, 7},    // a short bar mid-height
                      GlyphShape{'_', 5, 16, 11, 15, 0, 7},   // a bar at the bottom
                      GlyphShape{'.', 1, 9, 8, 14, 1, 6},     // a dot low down
                      GlyphShape{'\'', 1, 12, 0, 8, 1, 6}),   // a tick high up
    [](const auto& test) { return "Char" + std::to_string(static_cast<int>(test.param.character)); });

// insert returns false for a glyph already seen, so two printable characters sharing one shape
// fail, as a table left all blank would.
TEST(Glyphs, PrintableAsciiAllDiffer) {
  std::set<std::vector<std::uint8_t>> seen;
  for (int byte = 0x20; byte <= 0x7e; ++byte) {
    const std::vector<std::uint8_t> rows(FONT_GLYPHS[byte], FONT_GLYPHS[byte] + CELL_HEIGHT);
    EXPECT_TRUE(seen.insert(rows).second) << "glyph of '" << static_cast<char>(byte)
                                          << "' repeats an earlier one";
  }
}

// When drawn is false the box lies wholly off the screen and every pixel must stay black.
struct BoxCase {
  const char* name;
  int x1, y1, x2, y2;
  bool drawn;
  Box expected;
};

// Deriving from ScreenTest opens, and so clears, the screen before each case.
class FillBoxTest : public ScreenTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(FillBoxTest, FillsExactlyTheClippedBox) {
  const BoxCase& c = GetParam();
  FillBox(c.x1, c.y1, c.x2, c.y2, COLOUR_LIGHT_RED);
  EXPECT_TRUE(ScreenIs([&](int x, int y) {
    return c.drawn && c.expected.Holds(x, y) ? COLOUR_LIGHT_RED : COLOUR_BLACK;
  }));
}

// The cases expect the corners to be sorted, then clipped to 0..639 and 0..479; a box wholly
// outside those ranges draws nothing.
INSTANTIATE_TEST_SUITE_P(
    Boxes, FillBoxTest,
    ::testing::Values(BoxCase{"BothCornersIncluded", 10, 20, 12, 21, true, {10, 20, 12, 21}},
                      BoxCase{"CornersInEitherOrder", 12, 21, 10, 20, true, {10, 20, 12, 21}},
                      BoxCase{"OnePixel", 5, 5, 5, 5, true, {5, 5, 5, 5}},
                      BoxCase{"ClippedAtTopLeft", -5, -7, 2, 3, true, {0, 0, 2, 3}},
                      BoxCase{"ClippedAtBottomRight", 630, 470, 700, 900, true, {630, 470, 639, 479}},
                      BoxCase{"LargerThanTheScreen", -100, -100, 1000, 1000, true, {0, 0, 639, 479}},
                      BoxCase{"PlotSquare", 0, 0, 460, 460, true, {0, 0, 460, 460}},
                      BoxCase{"LeftOfTheScreen", -20, 10, -1, 20, false, {}},
                      BoxCase{"BelowTheScreen", 10, 480, 20, 500, false, {}}),
    [](const auto& test) { return std::string(test.param.name); });

// px and py are the pixel expected to light, and are read only when drawn is true.
struct PointCase {
  const char* name;
  float x, y;
  bool drawn;
  int px, py;
};

class SetPointTest : public ScreenTest, public ::testing::WithParamInterface<PointCase> {};

// The whole screen is checked, so a point that lands on a neighbouring pixel fails just as a
// missing one does.
TEST_P(SetPointTest, GoesToTheNearestPixelOrNowhere) {
  const PointCase& c = GetParam();
  SetPoint(c.x, c.y, COLOUR_LIGHT_GREEN);
  EXPECT_TRUE(ScreenIs([&](int x, int y) {
    return c.drawn && x == c.px && y == c.py ? COLOUR_LIGHT_GREEN : COLOUR_BLACK;
  }));
}

// NaN compares false with everything, so any bounds test on it fails; the cases below expect it,
// and infinity, to draw nothing.
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();

// Halves round away from zero: 2.5 goes to 3, -0.49 goes to 0 and lands on the screen, -0.5 goes
// to -1 and is off, and 639.5 goes to 640, past the right edge.
INSTANTIATE_TEST_SUITE_P(
    Points, SetPointTest,
    ::testing::Values(PointCase{"WholeNumbers", 460.0f, 1.0f, true, 460, 1},
                      PointCase{"HalvesGoAwayFromZero", 2.5f, 3.5f, true, 3, 4},
                      PointCase{"BelowHalvesGoDown", 2.49f, 3.49f, true, 2, 3},
                      PointCase{"NegativeAboveMinusHalfIsZero", -0.49f, -0.4f, true, 0, 0},
                      PointCase{"MinusHalfIsOffTheScreen", -0.5f, 5.0f, false, 0, 0},
                      PointCase{"LastPixel", 639.49f, 479.49f, true, 639, 479},
                      PointCase{"PastTheRightEdge", 639.5f, 10.0f, false, 0, 0},
                      PointCase{"PastTheBottomEdge", 10.0f, 479.5f, false, 0, 0},
                      PointCase{"FarAway", -1e9f, 1e9f, false, 0, 0},
                      PointCase{"NaNX", NOT_A_NUMBER, 10.0f, false, 0, 0},
                      PointCase{"NaNY", 10.0f, NOT_A_NUMBER, false, 0, 0},
                      PointCase{"Infinite", INFINITE, 10.0f, false, 0, 0}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace platform
