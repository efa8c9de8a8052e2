// The recorded sound against the recording's own clock: every tone starts at
// the sample of its picture's moment in the video, nothing sounds outside the
// recorded entries, and the sound lasts exactly as long as the video.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "data/sort_data.hpp"
#include "driver/benchmark.hpp"
#include "platform/pause.hpp"
#include "platform/random.hpp"
#include "platform/run_events.hpp"
#include "platform/text.hpp"
#include "record/encoder.hpp"
#include "record/frame_recorder.hpp"
#include "record/recording_clock.hpp"
#include "record/sound_track.hpp"
#include "sound/run_sounds.hpp"
#include "sound/synthesizer.hpp"

namespace record {
namespace {

constexpr std::int64_t MS = 1'000'000;

class KeptSamples final : public SoundSink {
 public:
  void WriteSamples(std::span<const std::int16_t> samples) override {
    kept.insert(kept.end(), samples.begin(), samples.end());
  }
  std::vector<std::int16_t> kept;
};

// Work that takes an uneven number of nanoseconds before each picture, so
// that the pictures fall between samples; attached first, so that the time
// has moved on before anyone else hears of the picture.
class UnevenWork final : public platform::RunListener {
 public:
  explicit UnevenWork(std::int64_t& real_ns) : real_ns_(real_ns) {}
  void PictureDrawn(platform::ArrayValues, std::int32_t) override {
    real_ns_ += 13'579 + (pictures_++ * 7'919) % 41'000;
  }

 private:
  std::int64_t& real_ns_;
  std::int64_t pictures_ = 0;
};

// The sound as it should be, worked out from the run's own events on the
// same clock: each command at the sample nearest its moment in the video,
// a picture's at its publish, from the first recorded entry's label to the
// last recorded entry's end.
class ExpectedTrack final : public platform::RunListener {
 public:
  ExpectedTrack(RecordingClock& clock, int first, int last)
      : clock_(clock), first_(first), last_(last),
        sounds_([this](const sound::SoundCommand& c) { Heard(c); }) {}

  void ScreenPublished(const platform::ColourIndex*, const platform::DirtyRect&) override {
    if (starting_) {
      origin_ns_ = clock_.NowNs();
      starting_ = false;
      recording_ = true;
    }
    for (const sound::SoundCommand& c : waiting_) commands_.push_back({Now(), c});
    waiting_.clear();
  }
  void EntryStarted(std::int32_t entry) override {
    if (entry == first_) starting_ = true;
    sounds_.EntryStarted(entry);
  }
  void TimedPhaseStarted() override { sounds_.TimedPhaseStarted(); }
  void ShownRunStarted(platform::ArrayValues v) override { sounds_.ShownRunStarted(v); }
  void PictureDrawn(platform::ArrayValues v, std::int32_t ms) override { sounds_.PictureDrawn(v, ms); }
  void EndStateMarked(platform::ArrayValues v, std::int32_t ms) override {
    sounds_.EndStateMarked(v, ms);
  }
  void EntryEnded(std::int32_t entry) override {
    sounds_.EntryEnded(entry);
    if (entry == last_ && recording_) {
      end_ns_ = clock_.NowNs() - origin_ns_;
      recording_ = false;
    }
  }

  // The samples of a video that lasts the recorded entries and tail_ns.
  std::vector<std::int16_t> Render(std::int64_t tail_ns) const {
    sound::Synthesizer synthesizer;
    std::vector<float> out(static_cast<std::size_t>(Sample(end_ns_ + tail_ns)));
    std::size_t done = 0;
    for (const auto& [sample, command] : commands_) {
      const auto at = static_cast<std::size_t>(sample);
      synthesizer.Render(std::span<float>(out.data() + done, at - done));
      done = at;
      synthesizer.Apply(command);
    }
    synthesizer.Render(std::span<float>(out.data() + done, out.size() - done));
    std::vector<std::int16_t> samples;
    for (const float x : out) samples.push_back(static_cast<std::int16_t>(std::lrint(x * 32767.0F)));
    return samples;
  }
  std::int64_t FirstToneSample() const {
    for (const auto& [sample, command] : commands_) {
      if (command.kind == sound::SoundCommand::Kind::TONES) return sample;
    }
    return -1;
  }

 private:
  static std::int64_t Sample(std::int64_t ns) { return std::llround(double(ns) * 48e3 / 1e9); }
  std::int64_t Now() const { return Sample(clock_.NowNs() - origin_ns_); }
  void Heard(const sound::SoundCommand& c) {
    if (!recording_) return;
    if (c.kind == sound::SoundCommand::Kind::TONES || c.kind == sound::SoundCommand::Kind::SWEEP) {
      waiting_.push_back(c);
    } else {
      commands_.push_back({Now(), c});
    }
  }

  RecordingClock& clock_;
  const int first_;
  const int last_;
  sound::RunSounds sounds_;
  bool starting_ = false;
  bool recording_ = false;
  std::int64_t origin_ns_ = 0;
  std::int64_t end_ns_ = 0;
  std::vector<sound::SoundCommand> waiting_;
  std::vector<std::pair<std::int64_t, sound::SoundCommand>> commands_;
};

TEST(SoundTrack, EveryToneStartsAtTheSampleOfItsPicture) {
  constexpr int FIRST = 5;
  constexpr int LAST = 6;
  constexpr std::int64_t TAIL_NS = 250 * MS + 12'345;
  std::int64_t real_ns = 0;
  RecordingClock clock([&] { return real_ns; });
  NullEncoder frames;
  FrameRecorder video(clock, frames, {60, FIRST, LAST, TAIL_NS});
  KeptSamples kept;
  SoundTrack track(video, clock, kept);
  UnevenWork work(real_ns);
  ExpectedTrack expected(clock, FIRST, LAST);

  platform::SetTimeSource(&clock);
  platform::SetNoKeyboard(true);
  platform::RestartRandom();
  for (platform::RunListener* l : {static_cast<platform::RunListener*>(&work),
                                   static_cast<platform::RunListener*>(&video),
                                   static_cast<platform::RunListener*>(&track),
                                   static_cast<platform::RunListener*>(&expected)}) {
    platform::AttachListener(l);
  }
  sortbench::BenchmarkMain({});
  for (platform::RunListener* l : {static_cast<platform::RunListener*>(&expected),
                                   static_cast<platform::RunListener*>(&track),
                                   static_cast<platform::RunListener*>(&video),
                                   static_cast<platform::RunListener*>(&work)}) {
    platform::DetachListener(l);
  }
  platform::SetNoKeyboard(false);
  platform::SetTimeSource(nullptr);
  sortbench::ShowPlots = 0;
  video.Finish();
  track.Finish();

  const std::vector<std::int16_t> want = expected.Render(TAIL_NS);
  ASSERT_EQ(kept.kept.size(), want.size()) << "the sound and the video differ in length";
  EXPECT_EQ(static_cast<std::int64_t>(want.size()), SampleAt(video.LengthNs()));
  std::size_t differing = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (kept.kept[i] != want[i] && differing++ < 5) {
      ADD_FAILURE() << "sample " << i << ": " << kept.kept[i] << ", expected " << want[i];
    }
  }
  EXPECT_EQ(differing, 0U);
  // Silent until Shell Sort's first shown picture: its label, its first
  // picture and its timing are quiet. A tone's first sample is the
  // triangle's zero; the next one sounds.
  const std::int64_t first_tone = expected.FirstToneSample();
  ASSERT_GT(first_tone, 0);
  const auto first_sound = std::find_if(kept.kept.begin(), kept.kept.end(),
                                        [](std::int16_t x) { return x != 0; });
  EXPECT_EQ(first_sound - kept.kept.begin(), first_tone + 1);
  // The last entry's sweep ends well inside the tail, which is silent.
  EXPECT_EQ(*std::max_element(kept.kept.end() - 1000, kept.kept.end()), 0);
}

}  // namespace
}  // namespace record
