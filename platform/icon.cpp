#include "platform/icon.hpp"

#include <cstddef>
#include <numeric>
#include <utility>

#include "platform/screen.hpp"

namespace platform {
namespace {

constexpr int EDGE_COLOUR = 7;  // light grey

class Canvas {
 public:
  explicit Canvas(int size)
      : size_(size), pixels_(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4) {}

  // The square of side `side` with its top-left corner at (x, y), opaque,
  // clipped to the canvas.
  void Square(int x, int y, int side, Rgb colour) {
    for (int row = y; row < y + side; ++row) {
      for (int column = x; column < x + side; ++column) {
        if (row < 0 || column < 0 || row >= size_ || column >= size_) continue;
        const std::size_t at = (static_cast<std::size_t>(row) * static_cast<std::size_t>(size_) +
                                static_cast<std::size_t>(column)) * 4;
        pixels_[at] = colour.red;
        pixels_[at + 1] = colour.green;
        pixels_[at + 2] = colour.blue;
        pixels_[at + 3] = 255;
      }
    }
  }

  std::vector<std::uint8_t> Take() { return std::move(pixels_); }

 private:
  int size_;
  std::vector<std::uint8_t> pixels_;  // clear until drawn on
};

// A fixed shuffle of 0 .. count - 1 (Fisher-Yates on a 64-bit LCG), so that
// the cloud looks the same in every build and every window.
std::vector<int> FixedShuffle(int count) {
  std::vector<int> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::uint64_t state = 0x5DEECE66DULL;
  for (std::size_t i = order.size(); i > 1; --i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const std::size_t j = static_cast<std::size_t>((state >> 33) % i);
    std::swap(order[i - 1], order[j]);
  }
  return order;
}

}  // namespace

std::vector<std::uint8_t> DrawIcon(int size) {
  Canvas canvas(size);
  const int margin = size / 16;           // clear
  const int edge = size >= 64 ? size / 32 : 1;
  const int padding = size >= 64 ? size / 32 : 1;  // black around the points
  canvas.Square(margin, margin, size - 2 * margin, PALETTE[EDGE_COLOUR]);
  const int inside = margin + edge;
  canvas.Square(inside, inside, size - 2 * inside, PALETTE[COLOUR_BLACK]);

  // Points grow with the icon so that the cloud stays a cloud of about fifty
  // points at large sizes instead of turning into grey noise.
  const int origin = inside + padding;
  const int dot = size >= 128 ? size / 64 : 1;
  const int count = (size - 2 * origin) / dot;
  const std::vector<int> order = FixedShuffle(count);
  for (int i = 0; i < count; ++i) {
    canvas.Square(origin + i * dot, origin + order[static_cast<std::size_t>(i)] * dot, dot,
                  PALETTE[COLOUR_LIGHT_RED]);
  }
  // The sorted array: one point per column on the diagonal, over the cloud.
  for (int i = 0; i < count; ++i) {
    canvas.Square(origin + i * dot, origin + i * dot, dot, PALETTE[COLOUR_LIGHT_GREEN]);
  }
  return canvas.Take();
}

}  // namespace platform
