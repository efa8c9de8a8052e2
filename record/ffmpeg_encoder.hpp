#pragma once
// An H.264 video through the ffmpeg program: the screens go down a pipe to
// its standard input as an AVI stream of palette frames (a still as one
// frame and empty repeats), and ffmpeg scales them nearest-neighbour,
// converts them to yuv420p and makes a constant-rate stream of them. Its
// messages are kept, and their last lines shown when it fails.
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/frame_exchange.hpp"
#include "record/encoder.hpp"

namespace record {

// ffmpeg's command line for a video at path: the one place that says how
// the MP4 is made.
std::vector<std::string> FfmpegArguments(const std::string& path, int fps, int scale);

class FfmpegEncoder final : public Encoder {
 public:
  // Starts ffmpeg (found through PATH) writing to path. Throws RecordingFailed.
  FfmpegEncoder(const std::string& path, int fps, int scale);
  // Ends ffmpeg at once when Finish did not run to the end.
  ~FfmpegEncoder() override;
  FfmpegEncoder(const FfmpegEncoder&) = delete;
  FfmpegEncoder& operator=(const FfmpegEncoder&) = delete;

  void WriteFrames(const platform::ColourIndex* screen, std::int64_t count) override;
  // Stops ffmpeg's processes until Resume, and returns once they have stopped.
  void Suspend() override;
  void Resume() override;
  // Also fails when ffmpeg ended well but left no MP4 file.
  void Finish(std::int64_t length_ns) override;

 private:
  void Start(int fps, int scale);
  void Send(const void* bytes, std::size_t size);
  void SendFrame(const platform::ColourIndex* screen);
  void SendRepeats(std::int64_t count);
  // status: the child's wait status when it was waited for already, else -1.
  [[noreturn]] void FailWithChild(const std::string& what, int status);
  void CheckResult() const;
  std::string MessagesTail() const;
  int WaitForChild();

  const std::string path_;
  pid_t child_ = -1;  // also its process group
  int status_ = -1;   // its wait status, once it ended while being stopped
  int pipe_ = -1;
  std::FILE* messages_ = nullptr;  // ffmpeg's standard error
  bool suspended_ = false;
  bool sent_any_ = false;
  platform::ScreenBuffer last_{};  // the screen of the last frame sent
  std::int64_t repeats_ = 0;       // of last_, not sent yet
};

}  // namespace record
