// The inputs of --input: their fills at 460 elements and at other lengths,
// and the default's draws, which must be ShuffleArray's.
#include "data/inputs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "data/sort_data.hpp"
#include "platform/random.hpp"

namespace sortbench {
namespace {

// Returns a fresh array of n zeros after FillInput has filled it.
std::vector<std::int32_t> Filled(Input input, std::int32_t n) {
  std::vector<std::int32_t> array(static_cast<std::size_t>(n));
  FillInput(input, array, n);
  return array;
}

TEST(Inputs, FillsAt460Elements) {
  struct Case {
    Input input;
    std::vector<std::pair<std::int32_t, std::int32_t>> elements;  // (i, value)
  };
  // Each case lists positions counted from 1, with the value expected there. Pipe-organ rises
  // through odd values to 459 and falls through even values back to 2. Push-middle is ascending
  // with 230 taken out and put last. All-equal holds 230 throughout.
  const Case cases[] = {
      {Input::ASCENDING, {{1, 1}, {460, 460}}},
      {Input::DESCENDING, {{1, 460}, {460, 1}}},
      {Input::PIPE_ORGAN, {{1, 1}, {230, 459}, {231, 460}, {460, 2}}},
      {Input::PUSH_FRONT, {{1, 2}, {459, 460}, {460, 1}}},
      {Input::PUSH_MIDDLE, {{229, 229}, {230, 231}, {459, 460}, {460, 230}}},
      {Input::ALL_EQUAL, {{1, 230}, {460, 230}}},
      {Input::FEW_UNIQUE, {{1, 1}, {29, 1}, {30, 30}, {59, 59}, {432, 407}, {433, 436}, {460, 436}}},
  };
  for (const Case& c : cases) {
    const std::vector<std::int32_t> array = Filled(c.input, ELEMENT_COUNT);
    for (const auto& [i, value] : c.elements) {
      // The positions are 1-based, hence i - 1.
      EXPECT_EQ(array[static_cast<std::size_t>(i - 1)], value) << InputName(c.input) << " element " << i;
    }
  }
  std::vector<std::int32_t> few = Filled(Input::FEW_UNIQUE, ELEMENT_COUNT);
  // std::unique drops only adjacent repeats, so this counts runs: 16 of them, the last at 1 + 29 *
  // 15 = 436.
  few.erase(std::unique(few.begin(), few.end()), few.end());
  EXPECT_EQ(few.size(), 16u);
  EXPECT_EQ(few.back(), 1 + 29 * 15);
}

// Every value in 1..n at any length, so the plot draws each input in its
// square, and the permutations stay permutations.
TEST(Inputs, EveryValueWithinOneToN) {
  // Lengths from 2, around 16, and past 4096. The random source is restarted each time so each
  // fill and preparation is repeatable.
  for (const std::int32_t n : {2, 3, 15, 16, 17, 100, 460, 1024, 4097}) {
    for (const Input input : ALL_INPUTS) {
      platform::RestartRandom();
      std::vector<std::int32_t> array = Filled(input, n);
      PrepareInput(input, array, n);
      EXPECT_GE(*std::ranges::min_element(array), 1) << InputName(input) << " n " << n;
      EXPECT_LE(*std::ranges::max_element(array), n) << InputName(input) << " n " << n;
      // These two repeat values, so they are not permutations of 1..n.
      if (input != Input::ALL_EQUAL && input != Input::FEW_UNIQUE) {
        std::ranges::sort(array);
        std::vector<std::int32_t> ascending(array.size());
        std::iota(ascending.begin(), ascending.end(), 1);
        EXPECT_EQ(array, ascending) << InputName(input) << " n " << n;
      }
    }
  }
}

TEST(Inputs, TheDefaultDrawsAsShuffleArray) {
  platform::RestartRandom();
  std::vector<std::int32_t> shuffled = Filled(Input::RANDOM, ELEMENT_COUNT);
  ShuffleArray(shuffled);
  // Reading the next draw shows how far ShuffleArray moved the source.
  const double after_shuffle = platform::UniformDraw();

  platform::RestartRandom();
  std::vector<std::int32_t> prepared = Filled(Input::RANDOM, ELEMENT_COUNT);
  PrepareInput(Input::RANDOM, prepared, ELEMENT_COUNT);
  EXPECT_EQ(prepared, shuffled);
  // The same next draw proves that PrepareInput consumed exactly as many draws as ShuffleArray.
  EXPECT_EQ(platform::UniformDraw(), after_shuffle);
  EXPECT_EQ(PreparationOf(Input::RANDOM), &ShuffleArray);
}

// The deterministic inputs are made again before each sort; nearly-sorted
// differs from ascending in at most 5 exchanges, each two draws.
TEST(Inputs, PreparationsBeforeEachSort) {
  // Starting from all 7s shows that the pipe-organ preparation rebuilds the array and ignores its
  // old contents.
  std::vector<std::int32_t> array(ELEMENT_COUNT, 7);
  PreparationOf(Input::PIPE_ORGAN)(array);
  EXPECT_EQ(array, Filled(Input::PIPE_ORGAN, ELEMENT_COUNT));

  platform::RestartRandom();
  PreparationOf(Input::NEARLY_SORTED)(array);
  // Counts positions whose value differs from its 1-based index. Five exchanges can move at most
  // 10.
  const auto moved = std::ranges::count_if(
      array, [i = 0](std::int32_t v) mutable { return v != ++i; });
  EXPECT_LE(moved, 10);
  EXPECT_GT(moved, 0);
  platform::RestartRandom();
  for (int draw = 0; draw < 10; ++draw) platform::UniformDraw();
  const double eleventh = platform::UniformDraw();
  platform::RestartRandom();
  PreparationOf(Input::NEARLY_SORTED)(array);
  // Ten draws had been taken before this one, so the nearly-sorted preparation took exactly 10:
  // five exchanges of two draws each.
  EXPECT_EQ(platform::UniformDraw(), eleventh);
}

TEST(Inputs, NamesRoundTripAndHelpListsThemAll) {
  const std::string list = InputList();
  for (const Input input : ALL_INPUTS) {
    EXPECT_EQ(InputNamed(InputName(input)), input);
    // The help list shows each name after two spaces and followed by a space.
    EXPECT_NE(list.find("  " + std::string(InputName(input)) + " "), std::string::npos);
  }
  // Names are matched exactly: a capitalised name and the empty string are both refused.
  EXPECT_FALSE(InputNamed("Random"));
  EXPECT_FALSE(InputNamed(""));
}

}  // namespace
}  // namespace sortbench
