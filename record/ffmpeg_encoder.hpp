#pragma once
// An H.264 video through the ffmpeg program: raw frames of palette indices,
// with the palette behind each, go down a pipe to its standard input, and
// ffmpeg scales them nearest-neighbour and encodes them to yuv420p. Its
// messages are kept, and their last lines shown when it fails.
#include <sys/types.h>

#include <cstdio>
#include <string>

#include "record/encoder.hpp"

namespace record {

class FfmpegEncoder final : public Encoder {
 public:
  // Starts ffmpeg (found through PATH) writing to path. Throws RecordingFailed.
  FfmpegEncoder(const std::string& path, int fps, int scale);
  // Ends ffmpeg at once when Finish did not run to the end.
  ~FfmpegEncoder() override;
  FfmpegEncoder(const FfmpegEncoder&) = delete;
  FfmpegEncoder& operator=(const FfmpegEncoder&) = delete;

  void WriteFrames(const platform::ColourIndex* screen, std::int64_t count) override;
  void Finish(std::int64_t length_ns) override;

  pid_t Child() const { return child_; }

 private:
  // status: the child's wait status when it was waited for already, else -1.
  [[noreturn]] void FailWithChild(const std::string& what, int status);
  std::string MessagesTail() const;
  int WaitForChild();

  pid_t child_ = -1;
  int pipe_ = -1;
  std::FILE* messages_ = nullptr;  // ffmpeg's standard error
};

}  // namespace record
