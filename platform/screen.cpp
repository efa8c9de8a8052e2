/*
 * Keeps the screen as one static row-major array of palette indices, plus the smallest rectangle
 * covering all writes since the last take. Each drawing call clips or checks its coordinates,
 * writes the array, then widens that rectangle through MarkDirty. TakeDirtyRect hands the
 * rectangle out and resets it to the empty default, so each take covers only what changed since
 * the previous one.
 */
#include "platform/screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/checked.hpp"

namespace platform {
namespace {

std::array<ColourIndex, SCREEN_WIDTH * SCREEN_HEIGHT> g_pixels{};
DirtyRect g_dirty;

}  // namespace

void MarkDirty(int x1, int y1, int x2, int y2) {
  // Starting from the empty default (x1 = 640, x2 = -1), the first call takes its rectangle whole:
  // MarkDirty(3, 4, 5, 6) gives min(640, 3) = 3 and max(-1, 5) = 5.
  g_dirty.x1 = std::min(g_dirty.x1, x1);
  g_dirty.y1 = std::min(g_dirty.y1, y1);
  g_dirty.x2 = std::max(g_dirty.x2, x2);
  g_dirty.y2 = std::max(g_dirty.y2, y2);
}

void ClearScreen() {
  g_pixels.fill(COLOUR_BLACK);
  MarkDirty(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
}

void FillBox(int x1, int y1, int x2, int y2, ColourIndex colour) {
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), SCREEN_WIDTH - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), SCREEN_HEIGHT - 1);
  // A box wholly off the screen ends up inverted, e.g. x1 = x2 = 700 gives left 700 and right 639,
  // and returns without marking anything.
  if (left > right || top > bottom) return;
  const auto width = static_cast<std::size_t>(right - left + 1);
  for (int y = top; y <= bottom; ++y) {
    // memset fills a row span because each ColourIndex is one byte.
    std::memset(&g_pixels[static_cast<std::size_t>(y * SCREEN_WIDTH + left)], colour, width);
  }
  MarkDirty(left, top, right, bottom);
}

void SetPoint(float x, float y, ColourIndex colour) {
  // Written so that NaN falls outside as well.
  const bool inside = x > -0.5f && x < SCREEN_WIDTH - 0.5f && y > -0.5f && y < SCREEN_HEIGHT - 0.5f;
  if (!inside) return;
  // std::round goes halves away from zero, and the range check above keeps the
  // results on the screen.
  const int px = static_cast<int>(std::round(x));
  const int py = static_cast<int>(std::round(y));
  g_pixels[static_cast<std::size_t>(py * SCREEN_WIDTH + px)] = colour;
  MarkDirty(px, py, px, py);
}

ColourIndex PixelAt(int x, int y) {
  SORTBENCH_CHECK_INDEX("PixelAt x", x, 0, SCREEN_WIDTH - 1);
  SORTBENCH_CHECK_INDEX("PixelAt y", y, 0, SCREEN_HEIGHT - 1);
  return g_pixels[static_cast<std::size_t>(y * SCREEN_WIDTH + x)];
}

const ColourIndex* ScreenPixels() { return g_pixels.data(); }
ColourIndex* MutableScreenPixels() { return g_pixels.data(); }

// Resets to the empty default, so a take with no writes between returns an Empty rectangle.
DirtyRect TakeDirtyRect() { return std::exchange(g_dirty, DirtyRect{}); }

}  // namespace platform
