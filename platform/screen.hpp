#pragma once
// The program's one 640x480 screen page, kept in memory as palette indices.
// Drawing happens here on the program's thread; the window (when there is one)
// shows copies of it that the presenter takes at publish points.
#include <array>
#include <cstdint>

namespace platform {

inline constexpr int SCREEN_WIDTH = 640;
inline constexpr int SCREEN_HEIGHT = 480;

using ColourIndex = std::uint8_t;

inline constexpr ColourIndex COLOUR_BLACK = 0;
inline constexpr ColourIndex COLOUR_LIGHT_GREEN = 10;
inline constexpr ColourIndex COLOUR_LIGHT_RED = 12;
inline constexpr ColourIndex COLOUR_WHITE = 15;

struct Rgb {
  std::uint8_t red, green, blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The standard 16-colour palette.
inline constexpr std::array<Rgb, 16> PALETTE{{
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
}};

// Whole screen to colour 0, text cursor to row 1, column 1.
void ClearScreen();

// Every pixel between the corners, both included, corners in either order,
// clipped to the screen.
void FillBox(int x1, int y1, int x2, int y2, ColourIndex colour);

// Coordinates go to the nearest pixel, halves away from zero; a point off the
// screen is skipped.
void SetPoint(float x, float y, ColourIndex colour);

// x and y within the screen.
ColourIndex PixelAt(int x, int y);

// Row-major, SCREEN_WIDTH * SCREEN_HEIGHT indices.
const ColourIndex* ScreenPixels();

// The smallest rectangle (inclusive) holding every pixel written since the
// last call; empty when nothing was written.
struct DirtyRect {
  int x1 = SCREEN_WIDTH, y1 = SCREEN_HEIGHT, x2 = -1, y2 = -1;
  bool Empty() const { return x2 < x1 || y2 < y1; }
};
DirtyRect TakeDirtyRect();

// For the text grid, which paints whole cells.
void MarkDirty(int x1, int y1, int x2, int y2);
ColourIndex* MutableScreenPixels();

}  // namespace platform
