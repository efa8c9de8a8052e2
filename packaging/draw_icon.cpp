// Writes the program's icon (platform/icon.hpp) as a PNG file of one size.
//
//   sortbench_icon SIZE OUTPUT.png
//
// The picture depends on SIZE alone, and the file holds no time, so every
// build writes the same bytes.
#include <png.h>

#include <charconv>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/icon.hpp"

namespace {

bool WritePng(const char* path, int size, const std::vector<std::uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  const bool written = png_image_write_to_file(&image, path, 0, pixels.data(), 0, nullptr) != 0;
  if (!written) std::fprintf(stderr, "sortbench_icon: %s: %s\n", path, image.message);
  png_image_free(&image);
  return written;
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
  if (error != std::errc() || end != text.data() + text.size() || size < platform::ICON_MIN_SIZE ||
      size > platform::ICON_MAX_SIZE) {
    std::fprintf(stderr, "sortbench_icon: SIZE must be a whole number from %d to %d, not '%s'\n",
                 platform::ICON_MIN_SIZE, platform::ICON_MAX_SIZE, argv[1]);
    return 2;
  }
  return WritePng(argv[2], size, platform::DrawIcon(size)) ? 0 : 1;
}
