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
#include <utility>
#include <vector>

#include "record/encoder.hpp"
#include "record/frame_recorder.hpp"
#include "record/recording_clock.hpp"
#include "sound/run_sounds.hpp"
#include "sound/synthesizer.hpp"

namespace record {

// The limiter's ceiling for a sink that codes with loss: -2 dBFS. AAC,
// decoded, peaks above the samples it was given (the coding drops parts of
// the waveform that held its peaks down): a whole run held at -1 dBFS
// decoded to 0.917 (-0.76 dBFS), held here to 0.825 (-1.67 dBFS). So the
// decoded track stays at or below -1 dBFS, as a true-peak limit asks of a
// lossy file; the sound alone (WAV, FLAC) keeps -1 dBFS.
inline constexpr float LOSSY_CEILING = 0.794328235F;

// The sample at which a moment of the video falls: the nearest one.
std::int64_t SampleAt(std::int64_t video_ns);

// What the run sounds, rendered into the recording's sound: attach it after
// the frame recorder, whose time it follows. A lossy sink's sound is limited
// at LOSSY_CEILING.
class SoundTrack final : public sound::RunSounds {
 public:
  SoundTrack(const FrameRecorder& video, RecordingClock& clock, SoundSink& sink);

  void ScreenPublished(const platform::ColourIndex* screen,
                       const platform::DirtyRect& changed) override;

  // After the frame recorder's Finish: the sound to the video's last sample.
  void Finish();
  std::int64_t SamplesWritten() const { return written_; }

 private:
  void Play(const sound::SoundCommand& command);
  // Renders and applies what waits, a picture's at publish_sample.
  void PlayWaiting(std::int64_t publish_sample);
  void ApplyAt(std::int64_t sample, const sound::SoundCommand& command);
  void RenderUntil(std::int64_t sample);

  const FrameRecorder& video_;
  RecordingClock& clock_;
  SoundSink& sink_;
  sound::Synthesizer synthesizer_;
  // Commands wait, with their samples, to be rendered at the next publish:
  // a picture's tones for that publish, which gives their moment; the
  // others, whose moment is known at once, so that nothing is written to the
  // encoder while the run times an entry (which begins with a silence).
  static constexpr std::int64_t AT_PUBLISH = -1;
  std::vector<std::pair<std::int64_t, sound::SoundCommand>> waiting_;
  std::int64_t written_ = 0;
  std::array<float, 1024> rendered_{};
  std::array<std::int16_t, 1024> converted_{};
};

}  // namespace record
