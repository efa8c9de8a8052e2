#pragma once
// The run's sound on the recording's clock, sample for sample beside its
// frames: the tones of a picture published at video time t start at sample
// round(t x 48000), so that sound and pictures agree before any encoder
// sees them. Only the recorded stretch sounds: the sound starts with the
// video, silent until the first recorded entry's first shown picture, and
// ends with it.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/run_listener.hpp"
#include "record/frame_recorder.hpp"
#include "record/recording_clock.hpp"
#include "sound/run_sounds.hpp"
#include "sound/synthesizer.hpp"

namespace record {

// Where the samples go as they are rendered: 48 kHz, mono, signed 16 bits.
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // Throws RecordingFailed.
  virtual void WriteSamples(std::span<const std::int16_t> samples) = 0;
};

// The sample at which a moment of the video falls: the nearest one.
std::int64_t SampleAt(std::int64_t video_ns);

// Attach it after the frame recorder, whose time it follows.
class SoundTrack final : public platform::RunListener {
 public:
  SoundTrack(const FrameRecorder& video, RecordingClock& clock, SoundSink& sink);

  void ScreenPublished(const platform::ColourIndex* screen,
                       const platform::DirtyRect& changed) override;
  void EntryStarted(std::int32_t entry) override;
  void TimedPhaseStarted() override;
  void ShownRunStarted(platform::ArrayValues values) override;
  void PictureDrawn(platform::ArrayValues values, std::int32_t pause_ms) override;
  void EndStateMarked(platform::ArrayValues values, std::int32_t pause_ms) override;
  void EntryEnded(std::int32_t entry) override;

  // After the frame recorder's Finish: the sound to the video's last sample.
  void Finish();
  std::int64_t SamplesWritten() const { return written_; }

 private:
  void Play(const sound::SoundCommand& command);
  void ApplyAt(std::int64_t sample, const sound::SoundCommand& command);
  void RenderUntil(std::int64_t sample);

  const FrameRecorder& video_;
  RecordingClock& clock_;
  SoundSink& sink_;
  sound::RunSounds sounds_;
  sound::Synthesizer synthesizer_;
  // A picture's tones wait for its publish, which gives their moment.
  std::vector<sound::SoundCommand> waiting_;
  std::int64_t written_ = 0;
  std::array<float, 1024> rendered_{};
  std::array<std::int16_t, 1024> converted_{};
};

}  // namespace record
