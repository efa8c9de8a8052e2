#include "sound/synthesizer.hpp"

#include <algorithm>
#include <cmath>

#include "sound/pitch.hpp"

namespace sound {
namespace {

constexpr float ATTACK_STEP = 1.0F / ATTACK_SAMPLES;
constexpr float RELEASE_STEP = 1.0F / RELEASE_SAMPLES;
// The gain falls within about 1 ms as voices come in (faster than their
// attack, so the limiter seldom has to act) and rises back over about 20 ms
// as they end; the limiter lets go over about 100 ms: all slow enough to be
// heard as level, not as distortion.
float FollowWithin(double seconds) {
  return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * SAMPLE_RATE)));
}
const float GAIN_FALLS = FollowWithin(0.001);
const float GAIN_RISES = FollowWithin(0.020);
const float LIMITER_LET_GO = static_cast<float>(std::exp(-1.0 / (0.100 * SAMPLE_RATE)));

std::int64_t SamplesOf(std::int32_t ms) {
  return static_cast<std::int64_t>(ms) * SAMPLE_RATE / 1000;
}

double StepOf(double frequency) { return frequency / SAMPLE_RATE; }

// A triangle that starts at 0 and rises: odd harmonics falling as 1/n^2,
// soft enough to listen to for a whole run.
float Triangle(double phase) {
  const auto p = static_cast<float>(phase);
  if (p < 0.25F) return 4 * p;
  if (p < 0.75F) return 2 - 4 * p;
  return 4 * p - 4;
}

}  // namespace

Synthesizer::Synthesizer(float ceiling) : ceiling_(std::min(ceiling, CEILING)) {}

void Synthesizer::Apply(const SoundCommand& command) {
  switch (command.kind) {
    case SoundCommand::Kind::TONES: {
      const std::int64_t gate = SamplesOf(std::max(command.gate_ms, SHORTEST_GATE_MS));
      const auto count = static_cast<std::size_t>(std::clamp(command.count, 0, MAX_TONES_PER_PICTURE));
      for (std::size_t i = 0; i < count; ++i) StartTone(FrequencyOf(command.values[i]), gate);
      break;
    }
    case SoundCommand::Kind::SWEEP: {
      const auto points = static_cast<std::size_t>(std::clamp(command.count, 0, SWEEP_POINTS));
      if (points == 0 || command.gate_ms <= 0) break;
      for (std::size_t i = 0; i < points; ++i) {
        sweep_.steps[i] = StepOf(FrequencyOf(command.values[i]));
      }
      sweep_.points = points;
      sweep_.length = SamplesOf(command.gate_ms);
      sweep_.done = 0;
      Voice& voice = sweep_.voice;
      // A sweep that starts while the last one still fades goes on from its
      // level, so the two never meet in a step.
      if (voice.stage == Stage::IDLE) voice.phase = 0;
      voice.stage = Stage::HELD;
      voice.gate_left = sweep_.length;
      voice.step = sweep_.steps[0];
      break;
    }
    case SoundCommand::Kind::END_SWEEP:
      Release(sweep_.voice);
      break;
    case SoundCommand::Kind::SILENCE:
      Release(sweep_.voice);
      for (Voice& voice : voices_) Release(voice);
      break;
  }
}

void Synthesizer::StartTone(double frequency, std::int64_t gate) {
  int held = 0;
  Voice* oldest = nullptr;
  for (Voice& voice : voices_) {
    if (voice.stage != Stage::HELD) continue;
    ++held;
    if (oldest == nullptr || voice.serial < oldest->serial) oldest = &voice;
  }
  if (held >= MAX_HELD_VOICES && oldest != nullptr) Release(*oldest);
  Voice& voice = FreeVoice();
  voice = Voice{Stage::HELD, 0, 0, StepOf(frequency), gate, next_serial_++};
}

Synthesizer::Voice& Synthesizer::FreeVoice() {
  Voice* quietest = &voices_.front();
  for (Voice& voice : voices_) {
    if (voice.stage == Stage::IDLE) return voice;
    if (voice.level < quietest->level) quietest = &voice;
  }
  // Every voice still fades: the faintest is cut, the smallest step there is.
  return *quietest;
}

void Synthesizer::Release(Voice& voice) {
  if (voice.stage == Stage::HELD) voice.stage = Stage::RELEASING;
}

void Synthesizer::Play(Voice& voice, std::span<float> mix, std::span<float> levels) {
  for (std::size_t i = 0; i < mix.size() && voice.stage != Stage::IDLE; ++i) {
    if (voice.stage == Stage::HELD) {
      voice.level = std::min(1.0F, voice.level + ATTACK_STEP);
      if (--voice.gate_left <= 0) voice.stage = Stage::RELEASING;
    } else {
      voice.level -= RELEASE_STEP;
      if (voice.level <= 0) {
        voice = Voice{};
        break;
      }
    }
    mix[i] += VOICE_AMPLITUDE * voice.level * Triangle(voice.phase);
    levels[i] += voice.level;
    voice.phase += voice.step;
    if (voice.phase >= 1) voice.phase -= 1;
  }
}

void Synthesizer::PlaySweep(std::span<float> mix, std::span<float> levels) {
  Voice& voice = sweep_.voice;
  for (std::size_t i = 0; i < mix.size() && voice.stage != Stage::IDLE; ++i) {
    // Between two points the pitch glides on a log scale, as the map of
    // values to pitch does; the phase runs on, so the glide has no seams.
    const std::size_t last = sweep_.points - 1;
    const double at = static_cast<double>(std::min(sweep_.done, sweep_.length - 1)) *
                      static_cast<double>(last) /
                      static_cast<double>(std::max<std::int64_t>(1, sweep_.length - 1));
    const std::size_t lower = std::min(static_cast<std::size_t>(at), last);
    const std::size_t upper = std::min(lower + 1, last);
    const double t = at - static_cast<double>(lower);
    voice.step = sweep_.steps[lower] * std::pow(sweep_.steps[upper] / sweep_.steps[lower], t);
    ++sweep_.done;
    Play(voice, mix.subspan(i, 1), levels.subspan(i, 1));
  }
}

void Synthesizer::Render(std::span<float> out) {
  while (!out.empty()) {
    const std::size_t n = std::min(out.size(), mix_.size());
    const std::span<float> mix(mix_.data(), n);
    const std::span<float> levels(levels_.data(), n);
    std::fill(mix.begin(), mix.end(), 0.0F);
    std::fill(levels.begin(), levels.end(), 0.0F);
    for (Voice& voice : voices_) Play(voice, mix, levels);
    PlaySweep(mix, levels);
    for (std::size_t i = 0; i < n; ++i) {
      // Voices at different pitches add up in power, not in amplitude.
      const float target = 1.0F / std::sqrt(std::max(1.0F, levels[i]));
      gain_ += (target - gain_) * (target < gain_ ? GAIN_FALLS : GAIN_RISES);
      const float sample = mix[i] * gain_;
      peak_ = std::max(std::fabs(sample), peak_ * LIMITER_LET_GO);
      out[i] = peak_ > ceiling_ ? sample * (ceiling_ / peak_) : sample;
    }
    out = out.subspan(n);
  }
}

int Synthesizer::SoundingVoices() const {
  int sounding = sweep_.voice.stage != Stage::IDLE ? 1 : 0;
  for (const Voice& voice : voices_) sounding += voice.stage != Stage::IDLE ? 1 : 0;
  return sounding;
}

}  // namespace sound
