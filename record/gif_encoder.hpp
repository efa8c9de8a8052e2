#pragma once
// An animated GIF through giflib: the 16 colours of the palette exactly, each
// frame only the rectangle that changed since the one before, a state that
// lasts several frames written once with their delays added up. Delays count
// in 1/100 s; each is rounded from the state's exact end, so the rounding
// never adds up over the frames. A state longer than a frame's longest
// delay (655.35 s) goes on in frames that change nothing.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/frame_exchange.hpp"
#include "record/encoder.hpp"

struct GifFileType;

namespace record {

class GifEncoder final : public Encoder {
 public:
  // Writes to path, which must be a new or empty file. Throws RecordingFailed.
  GifEncoder(const std::string& path, int fps, int scale);
  ~GifEncoder() override;
  GifEncoder(const GifEncoder&) = delete;
  GifEncoder& operator=(const GifEncoder&) = delete;

  void WriteFrames(const platform::ColourIndex* screen, std::int64_t count) override;
  void Finish(std::int64_t length_ns) override;

 private:
  void Start();
  void Release();
  void WritePending(std::int64_t end_cs);
  void WriteImage(const platform::DirtyRect& rect, std::int64_t delay_cs);
  [[noreturn]] void Fail(const std::string& what);
  static int Output(GifFileType* gif, const unsigned char* bytes, int length);

  const std::string path_;
  const int fps_;
  const int scale_;
  std::FILE* file_ = nullptr;
  int write_errno_ = 0;
  GifFileType* gif_ = nullptr;
  // The state waiting for its delay, which the next different state ends.
  bool pending_ = false;
  platform::ScreenBuffer pending_state_;
  platform::ScreenBuffer shown_;  // what the frames written so far show
  bool first_frame_ = true;
  std::int64_t frames_ = 0;     // frames received
  std::int64_t written_cs_ = 0;  // delays written
};

}  // namespace record
