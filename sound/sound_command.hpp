#pragma once
// What the run asks the sound to do, one command at a time: a small value
// type, so that a command crosses to the audio thread by copy.
#include <array>
#include <cstdint>

namespace sound {

inline constexpr int SAMPLE_RATE = 48000;
// A picture sounds at most this many of the values it changed.
inline constexpr int MAX_TONES_PER_PICTURE = 8;
// The end state's sweep follows the array at this many evenly spread places.
inline constexpr int SWEEP_POINTS = 64;

struct SoundCommand {
  enum class Kind : std::uint8_t {
    TONES,      // a tone for each value, each gate_ms long
    SWEEP,      // a glide through the values, in order, over gate_ms
    END_SWEEP,  // the sweep stops now, if it still sounds
    SILENCE,    // everything stops now
  };
  Kind kind = Kind::SILENCE;
  std::int32_t gate_ms = 0;
  std::int32_t count = 0;  // values used
  std::array<std::int16_t, SWEEP_POINTS> values{};
};

}  // namespace sound
