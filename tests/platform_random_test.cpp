#include "platform/random.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

namespace platform {
namespace {

// The twist and tempering are the standard ones: std::mt19937 loaded with the
// same 624 words must give the same outputs.
TEST(RandomSource, MatchesStandardMt19937FromTheSameState) {
  RandomSource source;
  std::stringstream state;
  for (std::uint32_t word : source.InitialState()) state << word << ' ';
  state << RandomSource::STATE_WORDS;  // the standard engine's position: a twist is due
  std::mt19937 reference;
  state >> reference;
  ASSERT_FALSE(state.fail());
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(source.NextWord(), reference()) << "draw " << i;
}

// The state as the standard library's own linear congruential engine makes
// it: word 0 is the seed, 0, and each later word the engine's next output.
std::mt19937 ReferenceEngine() {
  std::linear_congruential_engine<std::uint32_t, 1664525u, 1013904223u, 0u> fill(0u);
  std::stringstream state;
  state << 0u << ' ';
  for (std::size_t i = 1; i < RandomSource::STATE_WORDS; ++i) state << fill() << ' ';
  state << RandomSource::STATE_WORDS;
  std::mt19937 engine;
  state >> engine;
  return engine;
}

TEST(RandomSource, StateIsFilledFromSeedZero) {
  RandomSource source;
  const auto& words = source.InitialState();
  std::linear_congruential_engine<std::uint32_t, 1664525u, 1013904223u, 0u> fill(0u);
  EXPECT_EQ(words[0], 0u);
  for (std::size_t i = 1; i < words.size(); ++i) ASSERT_EQ(words[i], fill()) << "word " << i;
  // The same words, computed once by other means.
  EXPECT_EQ(words[1], 1013904223u);
  EXPECT_EQ(words[2], 1196435762u);
  EXPECT_EQ(words[623], 2975842517u);
}

TEST(UniformDraw, IsTheGeneratorsOutputOver2To32FromTheFirstDrawOn) {
  RestartRandom();
  // The run's first outputs, computed once by other means.
  for (const std::uint32_t word : {1417766733u, 1413209507u, 2286996103u, 3263938748u}) {
    ASSERT_EQ(UniformDraw(), std::ldexp(word, -32));
  }
  RestartRandom();
  std::mt19937 reference = ReferenceEngine();
  for (int i = 0; i < 2000; ++i) {
    const double r = UniformDraw();
    ASSERT_EQ(r, std::ldexp(reference(), -32)) << "draw " << i;
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
}

}  // namespace
}  // namespace platform
