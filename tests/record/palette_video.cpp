// Writes an MP4 through the recorder's own encoder in which every frame
// shows all 16 colours of the palette as bars, for a player to be checked
// against. Frame k shows in its top half the bars i = 0..15 in the colours
// (i + k) % 16 and in its bottom half (i + k / 16) % 16, so that a picture
// also tells which frame it is.
//
//   palette_video OUTPUT.mp4 FRAMES FPS SCALE
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/frame_exchange.hpp"
#include "record/ffmpeg_encoder.hpp"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: palette_video OUTPUT.mp4 FRAMES FPS SCALE\n");
    return 2;
  }
  const int frames = std::atoi(argv[2]);
  const int fps = std::atoi(argv[3]);
  const int scale = std::atoi(argv[4]);
  constexpr int BAR_WIDTH = platform::SCREEN_WIDTH / 16;
  try {
    record::FfmpegEncoder encoder(argv[1], {record::Format::MP4, fps, scale, false});
    platform::ScreenBuffer screen{};
    for (int k = 0; k < frames; ++k) {
      for (int y = 0; y < platform::SCREEN_HEIGHT; ++y) {
        const int shift = y < platform::SCREEN_HEIGHT / 2 ? k % 16 : k / 16 % 16;
        for (int x = 0; x < platform::SCREEN_WIDTH; ++x) {
          screen[static_cast<std::size_t>(y * platform::SCREEN_WIDTH + x)] =
              static_cast<platform::ColourIndex>((x / BAR_WIDTH + shift) % 16);
        }
      }
      encoder.WriteFrames(screen.data(), 1);
    }
    encoder.Finish(static_cast<std::int64_t>(frames) * 1'000'000'000 / fps);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "palette_video: %s\n", failure.what());
    return 1;
  }
  return 0;
}
