/*
 * Tests the global SortData array and its helpers, with a virtual clock standing in for real time.
 * FillArray must write 1..ELEMENT_COUNT and print a status line. After RestartRandom,
 * ShuffleArray's first shuffle is always the same and takes two draws per exchange. IndexForDraw
 * maps a draw in [0, 1) onto 1..ELEMENT_COUNT, and PlotArray draws each element as a light red
 * point in the 460-pixel square. The tests share SortData and ShowPlots, so each one sets what it
 * needs first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "data/plot.hpp"
#include "data/sort_data.hpp"
#include "platform/keyboard.hpp"
#include "platform/random.hpp"
#include "platform/screen.hpp"
#include "platform/text.hpp"
#include "support/screen_probe.hpp"
#include "support/sort_check.hpp"
#include "support/virtual_clock.hpp"

namespace sortbench {
namespace {

using platform::testing::LitPixels;
using platform::testing::Pixel;
using platform::testing::ReadTextRow;
using platform::testing::VirtualClock;

// Reads from index 1 through LastIndex because the array is 1-based, so element 0 is never copied.
std::vector<std::int32_t> Contents(ArrayView array) {
  std::vector<std::int32_t> values;
  for (std::int32_t i = 1; i <= array.LastIndex(); ++i) values.push_back(array[i]);
  return values;
}

TEST(FillArray, SetsOneToCountAndSaysSo) {
  platform::ClearScreen();
  // Shuffling first means FillArray has to overwrite a scrambled array rather than find it already
  // ascending.
  ShuffleArray(SortData);
  FillArray(SortData);
  EXPECT_EQ(Contents(SortData), testing::Ascending(ELEMENT_COUNT));
  EXPECT_EQ(ReadTextRow(30, 59, 75), " Creating Array  ");
  EXPECT_EQ(platform::CursorPosition(), (platform::TextCursor{30, 74}));
}

TEST(ShuffleArray, FirstShuffleOfARunIsAlwaysTheSame) {
  // Restarting the random source makes the first shuffle repeat from run to run, so its first
  // twelve elements can be pinned.
  platform::RestartRandom();
  FillArray(SortData);
  ShuffleArray(SortData);
  const std::vector<std::int32_t> first = Contents(SortData);
  EXPECT_EQ(std::vector<std::int32_t>(first.begin(), first.begin() + 12),
            (std::vector<std::int32_t>{237, 55, 122, 51, 39, 164, 138, 46, 9, 229, 127, 126}));
  std::vector<std::int32_t> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  // The sorted copy shows the shuffle is a permutation of 1..ELEMENT_COUNT, with nothing lost or
  // duplicated.
  EXPECT_EQ(sorted, testing::Ascending(ELEMENT_COUNT));
}

TEST(ShuffleArray, TakesTwoDrawsPerExchange) {
  platform::RestartRandom();
  FillArray(SortData);
  ShuffleArray(SortData);
  // A fresh source that skips 2 * ELEMENT_COUNT words marks where the shared stream must stand if
  // each exchange took two draws; UniformDraw divides the next word by 2^32.
  platform::RandomSource reference;
  for (int i = 0; i < 2 * ELEMENT_COUNT; ++i) reference.NextWord();
  EXPECT_EQ(platform::UniformDraw(), reference.NextWord() / 4294967296.0);
}

TEST(IndexForDraw, CoversOneToCount) {
  EXPECT_EQ(IndexForDraw(0.0), 1);
  // 1 - 2^-32 is the largest draw a 32-bit word can give, and it must land on the last index, not
  // one past it.
  EXPECT_EQ(IndexForDraw(1.0 - 0x1p-32), ELEMENT_COUNT);
  // The cases fit floor(draw * 460) + 1: 0.5 * 460 = 230 gives 231, and 1/460 gives 2.
  EXPECT_EQ(IndexForDraw(0.5), 231);
  EXPECT_EQ(IndexForDraw(1.0 / ELEMENT_COUNT), 2);
}

class PlotArrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ClearScreen();
    platform::TestAndClearKey();
    ShowPlots = 1;
  }
  void TearDown() override {
    ShowPlots = 0;
    platform::TestAndClearKey();
  }

  // For each value y, this is the pixel at x = the index that holds y: y itself when ascending,
  // 461 - y when descending.
  static std::vector<Pixel> Line(bool ascending) {
    std::vector<Pixel> points;
    for (int y = 1; y <= ELEMENT_COUNT; ++y) {
      points.push_back({ascending ? y : ELEMENT_COUNT + 1 - y, y});
    }
    return points;
  }

  // Records sleeps instead of waiting, so the pause lengths can be checked and the tests never
  // block.
  VirtualClock clock_;
};

TEST_F(PlotArrayTest, AscendingIsTheDiagonalAndDescendingTheOther) {
  // Something outside and inside the square first: only the square is wiped.
  platform::FillBox(0, 0, 639, 479, platform::COLOUR_WHITE);
  FillArray(SortData);
  PlotArray(SortData, 0);
  EXPECT_EQ(LitPixels(0, 0, 460, 460), Line(true));
  for (const Pixel p : Line(true)) ASSERT_EQ(platform::PixelAt(p.x, p.y), platform::COLOUR_LIGHT_RED);
  // The pixels just past the square keep the white fill, which shows the wipe stays inside the
  // square.
  EXPECT_EQ(platform::PixelAt(461, 0), platform::COLOUR_WHITE);
  EXPECT_EQ(platform::PixelAt(0, 461), platform::COLOUR_WHITE);

  // Reverses elements 1 through ELEMENT_COUNT in place, turning the ascending fill into a
  // descending one.
  std::reverse(&SortData[1], &SortData[ELEMENT_COUNT] + 1);
  PlotArray(SortData, 0);
  EXPECT_EQ(LitPixels(0, 0, 460, 460), Line(false));
  EXPECT_TRUE(clock_.Sleeps().empty()) << "a pause of 0 does not wait";
}

TEST_F(PlotArrayTest, DoesNothingWithPlotsOff) {
  ShowPlots = 0;
  FillArray(SortData);
  // With plots off, none of these pauses, -1 included, draws anything or moves the clock.
  for (const std::int32_t pause : {0, 10, 300, 500, -1}) PlotArray(SortData, pause);
  EXPECT_TRUE(LitPixels(0, 0, 460, 460).empty());
  EXPECT_EQ(clock_.NowMs(), 0);
}

TEST_F(PlotArrayTest, ShortPauseSleepsThroughAPendingKey) {
  FillArray(SortData);
  platform::PressKey();
  // The pending key does not cut the 10 ms sleep short, and the key is still pending for the
  // caller to clear afterwards.
  PlotArray(SortData, 10);
  EXPECT_EQ(clock_.Sleeps(), std::vector<std::int32_t>{10});
  EXPECT_TRUE(platform::TestAndClearKey());
}

}  // namespace
}  // namespace sortbench
