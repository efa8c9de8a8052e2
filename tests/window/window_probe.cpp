// A small program on the platform for the tests that run it in a real window
// or with no display at all. It opens the screen, draws a known picture, and
// says on standard output when it has done so and when each of its waits for
// a key ends. Then it returns 7.
//   window_probe [PICTURE.ppm|-] [hold]
// PICTURE.ppm receives the in-memory screen as it should appear; with hold it
// waits for keys until it is killed.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/open_screen.hpp"
#include "platform/os/application.hpp"
#include "platform/pause.hpp"
#include "platform/run_events.hpp"
#include "platform/screen.hpp"
#include "platform/text.hpp"

namespace {

void Report(const char* what) {
  std::printf("%s\n", what);
  std::fflush(stdout);
}

bool WritePicture(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", platform::SCREEN_WIDTH, platform::SCREEN_HEIGHT);
  const platform::ColourIndex* pixels = platform::ScreenPixels();
  for (int i = 0; i < platform::SCREEN_WIDTH * platform::SCREEN_HEIGHT; ++i) {
    const platform::Rgb& rgb = platform::PALETTE[pixels[i]];
    const unsigned char bytes[3] = {rgb.red, rgb.green, rgb.blue};
    std::fwrite(bytes, 1, 3, file);
  }
  return std::fclose(file) == 0;
}

void DrawPicture() {
  platform::LocateText(1, 1);
  platform::PrintLine("Hello from the probe");
  platform::LocateText(2, 75);
  platform::PrintLine("wrapped text");
  platform::FillBox(100, 100, 199, 149, platform::COLOUR_LIGHT_RED);
  platform::FillBox(700, 300, 600, 400, 9);  // clipped at the right edge
  for (int colour = 0; colour < 16; ++colour) {
    platform::FillBox(20 * colour, 420, 20 * colour + 19, 439,
                      static_cast<platform::ColourIndex>(colour));
  }
  platform::SetPoint(300.0f, 200.0f, platform::COLOUR_LIGHT_GREEN);
  platform::SetPoint(301.5f, 200.0f, platform::COLOUR_LIGHT_GREEN);  // lands on 302
  platform::SetPoint(639.0f, 479.0f, platform::COLOUR_WHITE);
}

int Probe(const std::vector<std::string>& args) {
  const bool shown = platform::OpenScreen();
  Report(shown ? "window open" : "no window");
  DrawPicture();
  if (!args.empty() && args[0] != "-" && !WritePicture(args[0])) {
    std::fprintf(stderr, "window_probe: cannot write %s\n", args[0].c_str());
    return 1;
  }
  platform::PublishFrame();
  Report("drawn");
  const bool hold = args.size() > 1 && args[1] == "hold";
  for (int wait = 1; wait <= 3 || hold; ++wait) {
    platform::Pause(platform::WAIT_FOR_KEY);
    std::printf("wait %d ended\n", wait);
    std::fflush(stdout);
  }
  return 7;
}

}  // namespace

int main(int argc, char** argv) { return platform::RunApplication(argc, argv, Probe); }
