#include "platform/random.hpp"

#include <gtest/gtest.h>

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

TEST(RandomSource, StateIsFilledFromSeedZero) {
  RandomSource source;
  const auto& words = source.InitialState();
  EXPECT_EQ(words[0], 0u);
  EXPECT_EQ(words[1], 1013904223u);
  EXPECT_EQ(words[2], 1013904223u * 1664525u + 1013904223u);
}

TEST(UniformDraw, RestartsAndStaysInUnitInterval) {
  RestartRandom();
  RandomSource fresh;
  for (int i = 0; i < 2000; ++i) {
    const double r = UniformDraw();
    ASSERT_EQ(r, fresh.NextWord() / 4294967296.0);
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
}

}  // namespace
}  // namespace platform
