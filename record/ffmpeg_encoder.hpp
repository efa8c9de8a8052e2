#pragma once
// An H.264 video through the ffmpeg program: the screens go down a pipe to
// its standard input as an AVI stream of palette frames (a still as one
// frame and empty repeats), and ffmpeg scales them nearest-neighbour,
// converts them to yuv420p and makes a constant-rate stream of them. With
// sound, the samples go in the same stream beside the frames and ffmpeg
// encodes them to AAC; a file of the sound alone (WAV, FLAC) is the same
// stream without frames. Its messages are kept, and their last lines shown
// when it fails.
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/frame_exchange.hpp"
#include "record/avi_stream.hpp"
#include "record/encoder.hpp"
#include "record/options.hpp"

namespace record {

// What ffmpeg makes: an MP4 video, with or without sound, or the sound alone.
struct FfmpegOutput {
  Format format = Format::MP4;  // MP4, WAV or FLAC
  int fps = 60;
  int scale = 2;
  bool sound = false;  // always for WAV and FLAC
};

// ffmpeg's command line for the file at path: the one place that says how
// it is made.
std::vector<std::string> FfmpegArguments(const std::string& path, const FfmpegOutput& output);

class FfmpegEncoder final : public Encoder, SoundSink {
 public:
  // Starts ffmpeg (found through PATH) writing to path. Throws RecordingFailed.
  FfmpegEncoder(const std::string& path, const FfmpegOutput& output);
  // Ends ffmpeg at once when Finish did not run to the end.
  ~FfmpegEncoder() override;
  FfmpegEncoder(const FfmpegEncoder&) = delete;
  FfmpegEncoder& operator=(const FfmpegEncoder&) = delete;

  SoundSink* Sound() override { return streams_.sound ? this : nullptr; }
  void WriteFrames(const platform::ColourIndex* screen, std::int64_t count) override;
  void WriteSamples(std::span<const std::int16_t> samples) override;
  bool Lossy() const override { return format_ == Format::MP4; }  // AAC
  // Stops ffmpeg's processes until Resume, and returns once they have
  // stopped (or after a fifth of a second at most).
  void Suspend() override;
  void Resume() override;
  // Also fails when ffmpeg ended well but left no file of its kind.
  void Finish(std::int64_t length_ns) override;

 private:
  void Start(const FfmpegOutput& output);
  void Send(const void* bytes, std::size_t size);
  void SendFrame(const platform::ColourIndex* screen);
  void SendRepeats(std::int64_t count);
  // status: the child's wait status when it was waited for already, else -1.
  [[noreturn]] void FailWithChild(const std::string& what, int status);
  void CheckResult() const;
  std::string MessagesTail() const;
  int WaitForChild();

  const std::string path_;
  const Format format_;
  const AviStreams streams_;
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
