// Writes the screen's text as the program leaves it at the end of a run, the
// thirteen labels in the right-hand column and the closing word over the last
// status word, as a binary PPM, so that a test can compare a window's pixels
// with what the program's own font draws.
//   closing_screen_picture OUT.ppm
#include <cstdio>

#include "driver/sort_table.hpp"
#include "platform/open_screen.hpp"
#include "platform/os/application.hpp"
#include "platform/screen.hpp"
#include "platform/text.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: closing_screen_picture OUT.ppm\n");
    return 2;
  }
  platform::OpenScreen();
  for (const sortbench::SortEntry& entry : sortbench::SortTable) {
    platform::LocateText(2 * entry.number - 1, 59);
    platform::PrintLine(entry.label);
  }
  platform::LocateText(30, 60);
  platform::PrintText("show Sorting....");
  platform::LocateText(30, 60);
  platform::PrintText("verdisch....");

  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) return 1;
  std::fprintf(file, "P6\n%d %d\n255\n", platform::SCREEN_WIDTH, platform::SCREEN_HEIGHT);
  const platform::ColourIndex* pixels = platform::ScreenPixels();
  for (int i = 0; i < platform::SCREEN_WIDTH * platform::SCREEN_HEIGHT; ++i) {
    const platform::Rgb& rgb = platform::PALETTE[pixels[i]];
    const unsigned char bytes[3] = {rgb.red, rgb.green, rgb.blue};
    std::fwrite(bytes, 1, 3, file);
  }
  return std::fclose(file) == 0 ? 0 : 1;
}
