// The synthesis on its own: pitch, which values a picture sounds, and the
// voices as samples (frequency, envelope, mixing, level, the sweep).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "sound/changed_values.hpp"
#include "sound/pitch.hpp"
#include "sound/run_sounds.hpp"
#include "sound/synthesizer.hpp"

namespace sound {
namespace {

std::vector<float> Render(Synthesizer& synthesizer, int samples) {
  std::vector<float> out(static_cast<std::size_t>(samples));
  synthesizer.Render(out);
  return out;
}

SoundCommand Tones(std::vector<std::int16_t> values, std::int32_t gate_ms) {
  SoundCommand command;
  command.kind = SoundCommand::Kind::TONES;
  command.gate_ms = gate_ms;
  command.count = static_cast<std::int32_t>(values.size());
  std::copy(values.begin(), values.end(), command.values.begin());
  return command;
}

SoundCommand Plain(SoundCommand::Kind kind) {
  SoundCommand command;
  command.kind = kind;
  return command;
}

// The strength of frequency hz in samples (Goertzel), per sample.
double Strength(const std::vector<float>& samples, double hz) {
  const double w = 2 * std::numbers::pi * hz / SAMPLE_RATE;
  const double coefficient = 2 * std::cos(w);
  double s1 = 0;
  double s2 = 0;
  for (const float x : samples) {
    const double s0 = x + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  return std::sqrt(std::max(0.0, power)) / static_cast<double>(samples.size());
}

// The strongest frequency between low and high, to step Hz.
double PeakFrequency(const std::vector<float>& samples, double low, double high, double step) {
  double best = low;
  double best_strength = -1;
  for (double hz = low; hz <= high; hz += step) {
    const double strength = Strength(samples, hz);
    if (strength > best_strength) {
      best_strength = strength;
      best = hz;
    }
  }
  return best;
}

double Rms(const std::vector<float>& samples, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

float LargestStep(const std::vector<float>& samples) {
  float largest = std::fabs(samples.front());
  for (std::size_t i = 1; i < samples.size(); ++i) {
    largest = std::max(largest, std::fabs(samples[i] - samples[i - 1]));
  }
  return largest;
}

TEST(Pitch, OneDecadeInEqualSteps) {
  EXPECT_DOUBLE_EQ(FrequencyOf(1), 120.0);
  EXPECT_NEAR(FrequencyOf(460), 1200.0, 1e-9);
  EXPECT_NEAR(FrequencyOf(230), 120.0 * std::pow(10.0, 229.0 / 459.0), 1e-9);
  const double ratio = std::pow(10.0, 1.0 / 459.0);
  for (std::int32_t v = 1; v < 460; ++v) {
    ASSERT_NEAR(FrequencyOf(v + 1) / FrequencyOf(v), ratio, 1e-12) << "value " << v;
  }
  EXPECT_DOUBLE_EQ(FrequencyOf(0), FrequencyOf(1));
  EXPECT_DOUBLE_EQ(FrequencyOf(461), FrequencyOf(460));
}

TEST(ChangedValues, TheValuesAtThePlacesThatChangedEvenlyChosen) {
  const std::vector<std::int32_t> before{1, 2, 3, 4, 5, 6};
  struct Case {
    std::vector<std::int32_t> after;
    int limit;
    std::vector<std::int32_t> sounded;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6}, 8, {}},                      // nothing changed
      {{2, 1, 3, 4, 5, 6}, 8, {2, 1}},                  // an exchange: both, left to right
      {{1, 2, 6, 4, 5, 3}, 8, {6, 3}},                  // far apart
      {{6, 5, 4, 3, 2, 1}, 8, {6, 5, 4, 3, 2, 1}},      // all, under the limit
      {{6, 5, 4, 3, 2, 1}, 3, {6, 4, 1}},               // places 0, 2, 5 of 0..5
      {{6, 5, 4, 3, 2, 1}, 2, {6, 1}},                  // the two ends
      {{6, 5, 4, 3, 2, 1}, 1, {6}},
      {{1, 2, 3, 4, 5, 6}, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChangedValues(before, c.after, c.limit), c.sounded) << "limit " << c.limit;
  }
  // A long pass: 20 places changed, 8 heard at j * 19 / 7: 0, 2, 5, 8, 10, 13, 16, 19.
  std::vector<std::int32_t> from(20);
  std::iota(from.begin(), from.end(), 1);
  std::vector<std::int32_t> to(from.rbegin(), from.rend());
  EXPECT_EQ(ChangedValues(from, to, 8), (std::vector<std::int32_t>{20, 18, 15, 12, 10, 7, 4, 1}));
}

TEST(Synthesizer, AVoiceSoundsAtItsValuesPitch) {
  for (const std::int16_t value : {std::int16_t{1}, std::int16_t{100}, std::int16_t{300}, std::int16_t{460}}) {
    Synthesizer synthesizer;
    synthesizer.Apply(Tones({value}, 1000));
    const std::vector<float> samples = Render(synthesizer, SAMPLE_RATE / 2);
    const std::vector<float> steady(samples.begin() + 2400, samples.end());
    const double expected = FrequencyOf(value);
    // Across the whole range first, then finely around what was found.
    const double coarse = PeakFrequency(steady, 100, 1300, 2);
    EXPECT_NEAR(PeakFrequency(steady, coarse - 4, coarse + 4, 0.1), expected, 0.5)
        << "value " << value;
  }
}

TEST(Synthesizer, AToneStartsAndEndsWithoutAClick) {
  for (const std::int16_t value : {std::int16_t{1}, std::int16_t{460}}) {
    Synthesizer synthesizer;
    const std::vector<float> before = Render(synthesizer, 100);
    EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](float x) { return x == 0; }));
    synthesizer.Apply(Tones({value}, 100));
    const int gate = SAMPLE_RATE / 10;
    const std::vector<float> samples = Render(synthesizer, gate + RELEASE_SAMPLES + 100);
    // No step larger than the steepest triangle at full level plus the
    // attack's own slope allows: the onset and the end ramp, never jump.
    const double slope = 4 * FrequencyOf(value) / SAMPLE_RATE;
    EXPECT_LE(LargestStep(samples), VOICE_AMPLITUDE * (slope + 1.0 / ATTACK_SAMPLES) + 1e-6);
    EXPECT_LT(std::fabs(samples[1]), VOICE_AMPLITUDE * 2.0 / ATTACK_SAMPLES + 1e-6);
    // Full level after the attack, nothing once the release is over.
    float peak_after_attack = 0;
    for (int i = ATTACK_SAMPLES; i < gate; ++i) {
      peak_after_attack = std::max(peak_after_attack, std::fabs(samples[std::size_t(i)]));
    }
    EXPECT_NEAR(peak_after_attack, VOICE_AMPLITUDE, 0.02);
    const auto last_sound = std::find_if(samples.rbegin(), samples.rend(),
                                         [](float x) { return x != 0; });
    const auto last = samples.rend() - last_sound - 1;
    EXPECT_GE(last, gate + RELEASE_SAMPLES - 2);
    EXPECT_LE(last, gate + RELEASE_SAMPLES);
    EXPECT_EQ(synthesizer.SoundingVoices(), 0);
  }
}

TEST(Synthesizer, AShortPictureStillSoundsForTheShortestGate) {
  Synthesizer synthesizer;
  synthesizer.Apply(Tones({200}, 1));
  const std::vector<float> samples = Render(synthesizer, SAMPLE_RATE / 10);
  const std::int64_t gate = std::int64_t{SHORTEST_GATE_MS} * SAMPLE_RATE / 1000;
  EXPECT_GT(std::fabs(samples[std::size_t(gate - 10)]) + std::fabs(samples[std::size_t(gate - 30)]), 0.1);
  EXPECT_EQ(samples[std::size_t(gate + RELEASE_SAMPLES + 1)], 0.0F);
}

TEST(Synthesizer, TwoVoicesBothSoundAtTheirPitches) {
  Synthesizer synthesizer;
  synthesizer.Apply(Tones({50, 400}, 1000));
  const std::vector<float> samples = Render(synthesizer, SAMPLE_RATE / 2);
  const std::vector<float> steady(samples.begin() + 2400, samples.end());
  const double low = Strength(steady, FrequencyOf(50));
  const double high = Strength(steady, FrequencyOf(400));
  EXPECT_GT(low, 0.1);
  EXPECT_NEAR(high / low, 1.0, 0.1);
  EXPECT_LT(Strength(steady, 700), low / 20);  // nothing between them
}

TEST(Synthesizer, ManyVoicesNeverClipAndKeepTheLevelOfOne) {
  Synthesizer alone;
  alone.Apply(Tones({230}, 1000));
  const double one = Rms(Render(alone, SAMPLE_RATE / 2), 4800, 24000);

  // A picture of eight changes every millisecond, each tone held for the
  // shortest gate: far more voices than the pool holds.
  for (const int per_picture : {2, 8}) {
    Synthesizer busy;
    std::vector<float> samples;
    for (int picture = 0; picture < 500; ++picture) {
      std::vector<std::int16_t> values;
      for (int k = 0; k < per_picture; ++k) {
        values.push_back(static_cast<std::int16_t>(1 + (picture * 37 + k * 59) % 460));
      }
      busy.Apply(Tones(values, 1));
      const std::vector<float> millisecond = Render(busy, SAMPLE_RATE / 1000);
      samples.insert(samples.end(), millisecond.begin(), millisecond.end());
    }
    float peak = 0;
    for (const float x : samples) peak = std::max(peak, std::fabs(x));
    EXPECT_LE(peak, CEILING) << per_picture << " a picture";
    const double level = Rms(samples, 4800, samples.size());
    EXPECT_NEAR(20 * std::log10(level / one), 0.0, 3.0) << per_picture << " a picture";
    // Many indeed: every voice of the pool sounds at the end (but one that
    // may just have faded out), none left idle that the level above did not
    // have to carry.
    EXPECT_GE(busy.SoundingVoices(), VOICE_POOL - 1) << per_picture << " a picture";
  }
}

TEST(Synthesizer, TheLimiterTurnsAChordDownWholeNotClipped) {
  // Eight voices in unison add up in amplitude, far above the ceiling; the
  // same voice alone stays below it. The limiter turns the chord down as a
  // whole and holds the gain between its peaks, so the chord keeps the
  // single voice's shape; a clipper would flatten its peaks and leave the
  // rest loud.
  Synthesizer alone;
  alone.Apply(Tones({230}, 1000));
  const std::vector<float> single = Render(alone, SAMPLE_RATE / 5);
  Synthesizer chord;
  chord.Apply(Tones({230, 230, 230, 230, 230, 230, 230, 230}, 1000));
  const std::vector<float> limited = Render(chord, SAMPLE_RATE / 5);

  float peak = 0;
  double least_ratio = 1e9;
  double most_ratio = 0;
  for (std::size_t i = SAMPLE_RATE / 10; i < limited.size(); ++i) {  // after the attack
    peak = std::max(peak, std::fabs(limited[i]));
    if (std::fabs(single[i]) < 0.05F) continue;
    const double ratio = limited[i] / single[i];
    least_ratio = std::min(least_ratio, ratio);
    most_ratio = std::max(most_ratio, ratio);
  }
  EXPECT_LE(peak, CEILING * (1 + 1e-6));  // the scaling's rounding
  EXPECT_GT(peak, 0.97F * CEILING) << "turned down further than the ceiling asks";
  // The gain lets go over 100 ms: within one period of 126 samples it rises
  // by under 3 %.
  EXPECT_LT(most_ratio / least_ratio, 1.04) << "the chord's shape is not the voice's";
}

TEST(Synthesizer, AtMost48TonesHoldAndTheOldestGivesWay) {
  // The first tone high (1200 Hz), the others low (120 to 150 Hz), so that
  // the first one's pitch shows whether it still sounds.
  Synthesizer synthesizer;
  synthesizer.Apply(Tones({460}, 2000));
  for (std::int16_t from = 1; from < MAX_HELD_VOICES; from += MAX_TONES_PER_PICTURE) {
    std::vector<std::int16_t> values;
    for (std::int16_t v = from; v < std::min<int>(from + MAX_TONES_PER_PICTURE, MAX_HELD_VOICES); ++v) {
      values.push_back(v);
    }
    synthesizer.Apply(Tones(values, 2000));
  }
  Render(synthesizer, SAMPLE_RATE / 20);
  EXPECT_EQ(synthesizer.SoundingVoices(), MAX_HELD_VOICES);
  const double before = Strength(Render(synthesizer, SAMPLE_RATE / 10), FrequencyOf(460));

  synthesizer.Apply(Tones({MAX_HELD_VOICES}, 2000));  // one more: the first gives way
  Render(synthesizer, RELEASE_SAMPLES + 10);
  EXPECT_EQ(synthesizer.SoundingVoices(), MAX_HELD_VOICES);
  const double after = Strength(Render(synthesizer, SAMPLE_RATE / 10), FrequencyOf(460));
  EXPECT_GT(before, 0.01);
  EXPECT_LT(after, before / 20) << "the oldest tone should have been released";
}

// The pitch of the sweep over a stretch, from the samples' rising zero
// crossings.
double CrossingRate(const std::vector<float>& samples, std::size_t from, std::size_t to) {
  int crossings = 0;
  for (std::size_t i = from + 1; i < to; ++i) crossings += samples[i - 1] < 0 && samples[i] >= 0;
  return crossings * double(SAMPLE_RATE) / double(to - from);
}

TEST(Synthesizer, TheSweepFollowsTheArrayFromFirstToLast) {
  std::vector<std::int32_t> ascending(460);
  std::iota(ascending.begin(), ascending.end(), 1);
  const std::vector<std::int32_t> descending(ascending.rbegin(), ascending.rend());
  const std::size_t length = SAMPLE_RATE / 2;
  for (const bool rising : {true, false}) {
    Synthesizer synthesizer;
    synthesizer.Apply(SweepThrough(rising ? ascending : descending, 500));
    const std::vector<float> samples = Render(synthesizer, int(length) + RELEASE_SAMPLES + 10);
    const double start = CrossingRate(samples, 0, length / 8);
    const double middle = CrossingRate(samples, length * 7 / 16, length * 9 / 16);
    const double end = CrossingRate(samples, length * 7 / 8, length);
    // A decade from end to end, half a decade to the middle.
    EXPECT_NEAR(std::log10(rising ? end / start : start / end), 1.0 - 0.125, 0.1);
    EXPECT_NEAR(std::log10(rising ? middle / start : start / middle), 0.5 - 0.0625, 0.1);
    EXPECT_LE(LargestStep(samples), VOICE_AMPLITUDE * (4 * 1200.0 / SAMPLE_RATE + 1.0 / ATTACK_SAMPLES) + 1e-6);
    EXPECT_EQ(samples.back(), 0.0F);
  }
}

TEST(Synthesizer, EndingTheSweepReleasesItAtOnce) {
  std::vector<std::int32_t> ascending(460);
  std::iota(ascending.begin(), ascending.end(), 1);
  Synthesizer synthesizer;
  synthesizer.Apply(SweepThrough(ascending, 500));
  std::vector<float> samples = Render(synthesizer, SAMPLE_RATE / 10);  // 100 ms of 500
  synthesizer.Apply(Plain(SoundCommand::Kind::END_SWEEP));
  const std::vector<float> after = Render(synthesizer, RELEASE_SAMPLES + 100);
  EXPECT_GT(std::fabs(after[10]) + std::fabs(after[20]) + std::fabs(after[30]), 0.0F);
  EXPECT_TRUE(std::all_of(after.begin() + RELEASE_SAMPLES + 1, after.end(),
                          [](float x) { return x == 0; }));
  samples.insert(samples.end(), after.begin(), after.end());
  EXPECT_LE(LargestStep(samples), VOICE_AMPLITUDE * (4 * 1200.0 / SAMPLE_RATE + 1.0 / ATTACK_SAMPLES) + 1e-6);
}

TEST(Synthesizer, SilenceReleasesEveryVoice) {
  Synthesizer synthesizer;
  synthesizer.Apply(Tones({10, 20, 30, 40}, 300));
  std::vector<std::int32_t> values(460, 200);
  synthesizer.Apply(SweepThrough(values, 500));
  Render(synthesizer, 1000);
  synthesizer.Apply(Plain(SoundCommand::Kind::SILENCE));
  const std::vector<float> after = Render(synthesizer, RELEASE_SAMPLES + 100);
  EXPECT_TRUE(std::all_of(after.begin() + RELEASE_SAMPLES + 1, after.end(),
                          [](float x) { return x == 0; }));
  EXPECT_EQ(synthesizer.SoundingVoices(), 0);
}

TEST(SweepThrough, SpreadsItsPointsOverTheArrayEndsIncluded) {
  std::vector<std::int32_t> ascending(460);
  std::iota(ascending.begin(), ascending.end(), 1);
  const SoundCommand sweep = SweepThrough(ascending, 500);
  EXPECT_EQ(sweep.kind, SoundCommand::Kind::SWEEP);
  EXPECT_EQ(sweep.gate_ms, 500);
  ASSERT_EQ(sweep.count, SWEEP_POINTS);
  for (int j = 0; j < SWEEP_POINTS; ++j) {
    EXPECT_EQ(sweep.values[std::size_t(j)], 1 + j * 459 / 63) << "point " << j;
  }
  const SoundCommand short_sweep = SweepThrough(std::vector<std::int32_t>{3, 1, 2}, 500);
  ASSERT_EQ(short_sweep.count, 3);
  EXPECT_EQ(short_sweep.values[0], 3);
  EXPECT_EQ(short_sweep.values[2], 2);
}

}  // namespace
}  // namespace sound
