#pragma once
// A video file being written, one screen state after the other, and the
// sound beside them, where it has one.
#include <cstdint>
#include <span>
#include <stdexcept>

#include "platform/screen.hpp"

namespace record {

// A failure of the encoder or of the file; what() is one line for the user.
class RecordingFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the sound's samples go as they are rendered: 48 kHz, mono, signed
// 16 bits, from the video's first moment on.
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // Throws RecordingFailed.
  virtual void WriteSamples(std::span<const std::int16_t> samples) = 0;
  // Whether the samples are coded with loss, which moves their peaks.
  virtual bool Lossy() const { return false; }
};

class Encoder {
 public:
  virtual ~Encoder() = default;
  // Where the sound goes, or nullptr for a file without one.
  virtual SoundSink* Sound() { return nullptr; }
  // The next count frames all show screen (a whole screen of palette indices).
  virtual void WriteFrames(const platform::ColourIndex* screen, std::int64_t count) = 0;
  // Around a stretch in which the encoder must take no processor time from
  // the program (its timed work); no frames are written in between.
  virtual void Suspend() {}
  virtual void Resume() {}
  // After the last frame: the video is length_ns long, which the frames
  // written cover to within one frame. Throws RecordingFailed.
  virtual void Finish(std::int64_t length_ns) = 0;
};

// Frames go nowhere: for measuring a run's length.
class NullEncoder final : public Encoder {
 public:
  void WriteFrames(const platform::ColourIndex*, std::int64_t) override {}
  void Finish(std::int64_t) override {}
};

}  // namespace record
