#pragma once
// The program's uniform random source: MT19937 whose state is filled from seed
// 0 by a linear congruential rule, so that every run draws the same sequence.
#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

class RandomSource {
 public:
  static constexpr std::size_t STATE_WORDS = 624;

  RandomSource();
  std::uint32_t NextWord();
  const std::array<std::uint32_t, STATE_WORDS>& InitialState() const { return initial_; }

 private:
  void Twist();

  std::array<std::uint32_t, STATE_WORDS> initial_;
  std::array<std::uint32_t, STATE_WORDS> state_;
  std::size_t next_ = STATE_WORDS;
};

// A whole multiple of 2^-32 in [0, 1).
double UniformDraw();

// Starts the run's sequence again from its first draw.
void RestartRandom();

// The generator's whole state, to draw the same sequence again.
RandomSource SaveRandom();
void RestoreRandom(const RandomSource& saved);

}  // namespace platform
