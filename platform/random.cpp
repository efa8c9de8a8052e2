#include "platform/random.hpp"

namespace platform {
namespace {

constexpr std::size_t WORDS = RandomSource::STATE_WORDS;
constexpr std::size_t SHIFT_SIZE = 397;
constexpr std::uint32_t MATRIX_A = 0x9908b0dfu;
constexpr std::uint32_t UPPER_MASK = 0x80000000u;
constexpr std::uint32_t LOWER_MASK = 0x7fffffffu;
constexpr double TWO_TO_MINUS_32 = 1.0 / 4294967296.0;

RandomSource g_source;

}  // namespace

RandomSource::RandomSource() {
  // Seed 0 through a linear congruential fill, in place of MT19937's own
  // initialisation.
  initial_[0] = 0;
  for (std::size_t i = 1; i < WORDS; ++i) initial_[i] = initial_[i - 1] * 1664525u + 1013904223u;
  state_ = initial_;
}

void RandomSource::Twist() {
  // Three plain runs in place of a modulo per word: the word SHIFT_SIZE on
  // lies ahead of i, then wraps round to the front, and the last word pairs
  // with the first.
  const auto mix = [this](std::size_t i, std::size_t next, std::size_t shifted) {
    const std::uint32_t y = (state_[i] & UPPER_MASK) | (state_[next] & LOWER_MASK);
    state_[i] = state_[shifted] ^ (y >> 1) ^ ((0u - (y & 1u)) & MATRIX_A);
  };
  std::size_t i = 0;
  for (; i < WORDS - SHIFT_SIZE; ++i) mix(i, i + 1, i + SHIFT_SIZE);
  for (; i < WORDS - 1; ++i) mix(i, i + 1, i + SHIFT_SIZE - WORDS);
  mix(WORDS - 1, 0, SHIFT_SIZE - 1);
  next_ = 0;
}

std::uint32_t RandomSource::NextWord() {
  if (next_ >= STATE_WORDS) Twist();
  std::uint32_t y = state_[next_++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

double UniformDraw() { return g_source.NextWord() * TWO_TO_MINUS_32; }

void RestartRandom() { g_source = RandomSource(); }

RandomSource SaveRandom() { return g_source; }

void RestoreRandom(const RandomSource& saved) { g_source = saved; }

}  // namespace platform
