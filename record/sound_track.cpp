/*
 * Turns the run's sound commands into 16-bit samples on the video's clock. Play queues each
 * command with its sample, or with AT_PUBLISH for a picture's tones. ScreenPublished renders up to
 * each queued sample in queue order and applies its command there. Finish does the same up to the
 * video's end. All rendering sits inside an Excluded span, so its time never reaches the recording
 * clock.
 */
#include "record/sound_track.hpp"

#include <algorithm>
#include <cmath>

namespace record {
namespace {

constexpr std::int64_t NS_PER_S = 1'000'000'000;

}  // namespace

std::int64_t SampleAt(std::int64_t video_ns) {
  // Adding half a second in nanosecond units before the integer division rounds to the nearest
  // sample instead of truncating: 1 ns gives sample 0.
  return (video_ns * sound::SAMPLE_RATE + NS_PER_S / 2) / NS_PER_S;
}

SoundTrack::SoundTrack(const FrameRecorder& video, RecordingClock& clock, SoundSink& sink)
    : RunSounds([this](const sound::SoundCommand& command) { Play(command); }),
      video_(video),
      clock_(clock),
      sink_(sink),
      synthesizer_(sink.Lossy() ? LOSSY_CEILING : sound::CEILING) {}

void SoundTrack::Play(const sound::SoundCommand& command) {
  // Commands outside the recorded stretch are dropped, so the sound starts and ends with the
  // video.
  if (!video_.Recording()) return;
  using Kind = sound::SoundCommand::Kind;
  const bool at_publish = command.kind == Kind::TONES || command.kind == Kind::SWEEP;
  waiting_.push_back({at_publish ? AT_PUBLISH : SampleAt(video_.VideoNs()), command});
}

void SoundTrack::ScreenPublished(const platform::ColourIndex*, const platform::DirtyRect&) {
  if (waiting_.empty() || !video_.Recording()) return;
  PlayWaiting(SampleAt(video_.PublishedNs()));
}

void SoundTrack::PlayWaiting(std::int64_t publish_sample) {
  const RecordingClock::Excluded rendering(clock_);
  for (const auto& [sample, command] : waiting_) {
    ApplyAt(sample == AT_PUBLISH ? publish_sample : sample, command);
  }
  waiting_.clear();
}

void SoundTrack::ApplyAt(std::int64_t sample, const sound::SoundCommand& command) {
  RenderUntil(sample);
  synthesizer_.Apply(command);
}

void SoundTrack::RenderUntil(std::int64_t sample) {
  // Renders in blocks of at most 1024 samples, the buffers' size. A sample at or before written_
  // renders nothing, so its command applies at once.
  while (written_ < sample) {
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(sample - written_, static_cast<std::int64_t>(rendered_.size())));
    const std::span<float> block(rendered_.data(), n);
    synthesizer_.Render(block);
    for (std::size_t i = 0; i < n; ++i) {
      converted_[i] = static_cast<std::int16_t>(std::lrint(block[i] * 32767.0F));
    }
    sink_.WriteSamples(std::span<const std::int16_t>(converted_.data(), n));
    written_ += static_cast<std::int64_t>(n);
  }
}

void SoundTrack::Finish() {
  const std::int64_t end = SampleAt(video_.LengthNs());
  PlayWaiting(end);
  const RecordingClock::Excluded rendering(clock_);
  RenderUntil(end);
}

}  // namespace record
