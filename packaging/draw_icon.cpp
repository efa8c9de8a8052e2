// Draws the program's icon as a PNG: what the window shows at the end of an
// entry, a shuffled cloud of light-red points under the light-green diagonal
// of the sorted array, on black.
//
//   sortbench_icon SIZE OUTPUT.png
//
// The picture depends on SIZE alone, so every build writes the same files.
#include <png.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

// The palette entries that the window draws with.
constexpr Rgb LIGHT_RED{255, 85, 85};
constexpr Rgb LIGHT_GREEN{85, 255, 85};

constexpr int MIN_SIZE = 16;
constexpr int MAX_SIZE = 1024;

class Canvas {
 public:
  explicit Canvas(int size)
      : size_(size), pixels_(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 3) {}

  // A dot x dot block with its top-left corner at (x, y), clipped to the canvas.
  void Block(int x, int y, int dot, Rgb colour) {
    for (int row = y; row < y + dot; ++row) {
      for (int column = x; column < x + dot; ++column) {
        if (row < 0 || column < 0 || row >= size_ || column >= size_) continue;
        const std::size_t at =
            (static_cast<std::size_t>(row) * static_cast<std::size_t>(size_) +
             static_cast<std::size_t>(column)) * 3;
        pixels_[at] = colour.r;
        pixels_[at + 1] = colour.g;
        pixels_[at + 2] = colour.b;
      }
    }
  }

  bool WritePng(const char* path) const {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size_);
    image.height = static_cast<png_uint_32>(size_);
    image.format = PNG_FORMAT_RGB;
    const bool written =
        png_image_write_to_file(&image, path, 0, pixels_.data(), 0, nullptr) != 0;
    if (!written) std::fprintf(stderr, "sortbench_icon: %s: %s\n", path, image.message);
    png_image_free(&image);
    return written;
  }

 private:
  int size_;
  std::vector<std::uint8_t> pixels_;  // black until drawn on
};

// A fixed shuffle of 0 .. count - 1 (Fisher-Yates on a 64-bit LCG), so that
// the cloud looks the same in every build.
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

void DrawIcon(Canvas& canvas, int size) {
  // Points grow with the icon so that the cloud stays a cloud of about fifty
  // points at large sizes instead of turning into grey noise.
  const int margin = size / 16;
  const int dot = size >= 128 ? size / 64 : 1;
  const int count = (size - 2 * margin) / dot;
  const std::vector<int> order = FixedShuffle(count);
  for (int i = 0; i < count; ++i) {
    canvas.Block(margin + i * dot, margin + order[static_cast<std::size_t>(i)] * dot, dot,
                 LIGHT_RED);
  }
  // The sorted array: one point per column on the diagonal, over the cloud.
  for (int i = 0; i < count; ++i) {
    canvas.Block(margin + i * dot, margin + i * dot, dot, LIGHT_GREEN);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sortbench_icon SIZE OUTPUT.png\n");
    return 2;
  }
  const std::string_view text(argv[1]);
  int size = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  if (error != std::errc() || end != text.data() + text.size() || size < MIN_SIZE ||
      size > MAX_SIZE) {
    std::fprintf(stderr, "sortbench_icon: SIZE must be a whole number from %d to %d, not '%s'\n",
                 MIN_SIZE, MAX_SIZE, argv[1]);
    return 2;
  }
  Canvas canvas(size);
  DrawIcon(canvas, size);
  return canvas.WritePng(argv[2]) ? 0 : 1;
}
