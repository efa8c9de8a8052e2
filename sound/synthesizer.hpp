#pragma once
// The run's sound, sample by sample, with no device: soft triangle voices,
// each with an attack and a release that never click, mixed with a gain that
// follows how many sound at once, so that a busy picture is no louder than a
// quiet one, and a limiter that keeps every sample at or below -1 dBFS.
// Plain code: the live device, the recorder and the tests all render through
// it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "sound/sound_command.hpp"

namespace sound {

inline constexpr int ATTACK_SAMPLES = SAMPLE_RATE / 200;   // 5 ms
inline constexpr int RELEASE_SAMPLES = SAMPLE_RATE / 50;   // 20 ms
// The shortest gate of a tone: a 1 ms picture is heard as part of a texture,
// not as a click.
inline constexpr std::int32_t SHORTEST_GATE_MS = 30;
// A voice's peak before the mix's gain: -6 dBFS.
inline constexpr float VOICE_AMPLITUDE = 0.5F;
// The loudest sample written, unless a lower one is asked for: -1 dBFS.
inline constexpr float CEILING = 0.891250938F;
// Voices that may hold at once; the oldest gives way to a new one.
inline constexpr int MAX_HELD_VOICES = 48;
inline constexpr int VOICE_POOL = 64;

class Synthesizer {
 public:
  // ceiling: the limiter's, at most CEILING.
  explicit Synthesizer(float ceiling = CEILING);

  // Takes effect from the next sample rendered.
  void Apply(const SoundCommand& command);
  // The next samples, mono, each within [-ceiling, ceiling].
  void Render(std::span<float> out);

  // Voices that still make sound, releasing ones included; the sweep is one.
  int SoundingVoices() const;

 private:
  enum class Stage : std::uint8_t { IDLE, HELD, RELEASING };
  struct Voice {
    Stage stage = Stage::IDLE;
    float level = 0;          // the envelope, 0 to 1
    double phase = 0;         // of the triangle, 0 to 1
    double step = 0;          // phase per sample
    std::int64_t gate_left = 0;  // samples until the release begins
    std::uint64_t serial = 0;    // the order voices started in
  };
  struct Sweep {
    Voice voice;
    std::array<double, SWEEP_POINTS> steps{};  // phase per sample at each point
    std::size_t points = 0;
    std::int64_t length = 0;  // samples
    std::int64_t done = 0;
  };

  void StartTone(double frequency, std::int64_t gate);
  Voice& FreeVoice();
  static void Release(Voice& voice);
  // Adds one voice's next samples into mix, and its envelope into levels.
  static void Play(Voice& voice, std::span<float> mix, std::span<float> levels);
  void PlaySweep(std::span<float> mix, std::span<float> levels);

  const float ceiling_;
  std::array<Voice, VOICE_POOL> voices_;
  Sweep sweep_;
  std::uint64_t next_serial_ = 1;
  float gain_ = 1;       // follows the voices sounding
  float peak_ = 0;       // the limiter's envelope
  std::array<float, 256> mix_{};
  std::array<float, 256> levels_{};
};

}  // namespace sound
