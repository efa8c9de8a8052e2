#include "sorts/partition_sorts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "data/sort_data.hpp"
#include "sorts/compare_values.hpp"
#include "sorts/stack_watch.hpp"
#include "support/recording_plot.hpp"
#include "support/sort_check.hpp"

namespace sortbench {
namespace {

using testing::Ascending;
using testing::Descending;
using testing::RightPairArrangement;
using testing::RecordedPlots;
using testing::ResetPlots;
using testing::SortedRangeOf;

using RangeRoutine = void (*)(ArrayView, std::int32_t, std::int32_t);

constexpr std::int32_t INT_MIN32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t INT_MAX32 = std::numeric_limits<std::int32_t>::max();

struct PartitionCase {
  std::string name;
  std::vector<std::int32_t> input;
  std::int32_t lo, hi;
  // Plots of QuickSort, QuickSort2 and KelbrinQSort.
  std::size_t quick_plots, quick2_plots, kelbrin_plots;
  friend void PrintTo(const PartitionCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<PartitionCase> Cases() {
  return {
      {"Ascending460", Ascending(460), 1, 460, 255, 255, 254},
      {"Descending460", Descending(460), 1, 460, 255, 255, 254},
      // The outer values would carry a scan that ran past its range out of
      // the array, which checked builds catch.
      {"SingleElement", {9, 5, 0}, 2, 2, 1, 1, 0},
      {"TwoOutOfOrder", {2, 1}, 1, 2, 1, 1, 0},
      {"Repeated", {5, 3, 5, 3, 5, 3, 1, 1}, 1, 8, 6, 6, 5},
      {"AllEqual", std::vector<std::int32_t>(8, 4), 1, 8, 7, 7, 6},
      {"InnerRange", {9, 5, 4, 3, 2, 1, 0}, 2, 6, 3, 3, 2},
  };
}

class PartitionSortsTest : public ::testing::TestWithParam<PartitionCase> {};

void ExpectRun(RangeRoutine routine, const PartitionCase& c, std::size_t expected_plots) {
  std::vector<std::int32_t> array = c.input;
  ResetPlots(1);
  routine(array, c.lo, c.hi);
  EXPECT_TRUE(SortedRangeOf(c.input, array, c.lo, c.hi));
  ASSERT_EQ(RecordedPlots().size(), expected_plots);
  for (const auto& plot : RecordedPlots()) EXPECT_EQ(plot.pause_ms, 10);
  // Each plot follows its pass, so the last one shows the finished range.
  if (!RecordedPlots().empty()) {
    EXPECT_EQ(RecordedPlots().back().elements, array);
  }
}

TEST_P(PartitionSortsTest, QuickSort) { ExpectRun(QuickSort, GetParam(), GetParam().quick_plots); }
TEST_P(PartitionSortsTest, QuickSort2) {
  ExpectRun(QuickSort2, GetParam(), GetParam().quick2_plots);
}
TEST_P(PartitionSortsTest, KelbrinQSort) {
  ExpectRun(KelbrinQSort, GetParam(), GetParam().kelbrin_plots);
}

INSTANTIATE_TEST_SUITE_P(Cases, PartitionSortsTest, ::testing::ValuesIn(Cases()),
                         [](const auto& param_info) { return param_info.param.name; });

// The pictures pass by pass. In the first case the first pass leaves two
// parts of three elements: QuickSort goes on with the right one and keeps the
// left one waiting, QuickSort2 always sorts the left one first, and
// KelbrinQSort shows only its QuickSorts' passes, the left part's first.
// Worked out by hand from the passes, and checked once against a model of
// the routines written apart from this code.
struct PictureCase {
  std::string name;
  RangeRoutine routine;
  std::vector<std::int32_t> input;
  std::vector<std::vector<std::int32_t>> pictures;
};

TEST(PartitionSortsPicturesTest, FollowThePassesInTheirOrder) {
  const std::vector<std::int32_t> equal_parts = {3, 1, 2, 4, 7, 5, 6};
  const std::vector<std::int32_t> ten = {6, 2, 9, 4, 1, 8, 3, 7, 5, 10};
  const PictureCase cases[] = {
      {"QuickSort, equal parts", QuickSort, equal_parts,
       {{3, 1, 2, 4, 7, 5, 6},
        {3, 1, 2, 4, 5, 7, 6},
        {3, 1, 2, 4, 5, 6, 7},
        {1, 3, 2, 4, 5, 6, 7},
        {1, 2, 3, 4, 5, 6, 7}}},
      {"QuickSort2, equal parts", QuickSort2, equal_parts,
       {{3, 1, 2, 4, 7, 5, 6},
        {1, 3, 2, 4, 7, 5, 6},
        {1, 2, 3, 4, 7, 5, 6},
        {1, 2, 3, 4, 5, 7, 6},
        {1, 2, 3, 4, 5, 6, 7}}},
      {"KelbrinQSort, equal parts", KelbrinQSort, equal_parts,
       {{1, 3, 2, 4, 7, 5, 6},
        {1, 2, 3, 4, 7, 5, 6},
        {1, 2, 3, 4, 5, 7, 6},
        {1, 2, 3, 4, 5, 6, 7}}},
      {"QuickSort, ten", QuickSort, ten,
       {{1, 2, 9, 4, 6, 8, 3, 7, 5, 10},
        {1, 2, 5, 4, 6, 7, 3, 8, 9, 10},
        {1, 2, 5, 4, 6, 7, 3, 8, 9, 10},
        {1, 2, 3, 4, 6, 7, 5, 8, 9, 10},
        {1, 2, 3, 4, 6, 7, 5, 8, 9, 10},
        {1, 2, 3, 4, 6, 5, 7, 8, 9, 10},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}},
      {"QuickSort2, ten", QuickSort2, ten,
       {{1, 2, 9, 4, 6, 8, 3, 7, 5, 10},
        {1, 2, 5, 4, 6, 7, 3, 8, 9, 10},
        {1, 2, 3, 4, 6, 7, 5, 8, 9, 10},
        {1, 2, 3, 4, 6, 7, 5, 8, 9, 10},
        {1, 2, 3, 4, 6, 5, 7, 8, 9, 10},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}},
  };
  for (const PictureCase& c : cases) {
    std::vector<std::int32_t> array = c.input;
    ResetPlots(1);
    c.routine(array, 1, static_cast<std::int32_t>(array.size()));
    std::vector<std::vector<std::int32_t>> pictures;
    for (const auto& plot : RecordedPlots()) pictures.push_back(plot.elements);
    EXPECT_EQ(pictures, c.pictures) << c.name;
  }
}

TEST(PartitionSortsRandomTest, RandomRangesEndSortedWithoutPlots) {
  std::mt19937 gen(4604);
  for (int round = 0; round < 300; ++round) {
    const std::int32_t n = std::uniform_int_distribution<std::int32_t>(1, 600)(gen);
    std::uniform_int_distribution<std::int32_t> index(1, n);
    std::int32_t lo = index(gen);
    std::int32_t hi = index(gen);
    if (lo > hi) std::swap(lo, hi);

    // Few distinct values, a moderate spread around 0, or the whole 32-bit
    // range with both extremes present.
    std::vector<std::int32_t> input(static_cast<std::size_t>(n));
    const int kind = round % 3;
    std::uniform_int_distribution<std::int32_t> few(-3, 3);
    std::uniform_int_distribution<std::int32_t> spread(-1000, 1000);
    std::uniform_int_distribution<std::int32_t> whole(INT_MIN32, INT_MAX32);
    for (auto& v : input) v = kind == 0 ? few(gen) : kind == 1 ? spread(gen) : whole(gen);
    if (kind == 2) {
      input[static_cast<std::size_t>(index(gen) - 1)] = INT_MIN32;
      input[static_cast<std::size_t>(index(gen) - 1)] = INT_MAX32;
    }

    for (RangeRoutine routine : {QuickSort, QuickSort2, KelbrinQSort}) {
      std::vector<std::int32_t> array = input;
      ResetPlots(0);
      routine(array, lo, hi);
      ASSERT_TRUE(SortedRangeOf(input, array, lo, hi))
          << "round " << round << ", n " << n << ", range " << lo << ".." << hi;
      EXPECT_TRUE(RecordedPlots().empty());
    }
  }
}

#if SORTBENCH_CHECKED

std::vector<std::int32_t> Shuffled(std::vector<std::int32_t> values, std::mt19937& gen) {
  std::shuffle(values.begin(), values.end(), gen);
  return values;
}

// The part that goes on is at most half of its range, so no more than
// floor(log2(length)) ranges may wait at once: 8 for 460 elements.
TEST(QuickSortStackTest, NoMoreThanLog2OfTheLengthWaitAtOnce) {
  std::mt19937 gen(460);
  std::vector<std::vector<std::int32_t>> arrangements = {Ascending(460), Descending(460),
                                                         RightPairArrangement(460)};
  for (int shuffle = 0; shuffle < 2000; ++shuffle) {
    arrangements.push_back(Shuffled(Ascending(460), gen));
  }
  std::int32_t highest = 0;
  for (const auto& input : arrangements) {
    std::vector<std::int32_t> array = input;
    ResetPlots(0);
    stack_watch::quick_sort_peak = 0;
    QuickSort(array, 1, 460);
    ASSERT_TRUE(SortedRangeOf(input, array, 1, 460));
    highest = std::max(highest, stack_watch::quick_sort_peak);
  }
  EXPECT_LE(highest, 8);

  // Also for other lengths, and with many equal values.
  for (int round = 0; round < 300; ++round) {
    const std::int32_t n = std::uniform_int_distribution<std::int32_t>(1, 3000)(gen);
    std::vector<std::int32_t> array(static_cast<std::size_t>(n));
    std::uniform_int_distribution<std::int32_t> few(0, round % 2 == 0 ? 3 : 100000);
    for (auto& v : array) v = few(gen);
    stack_watch::quick_sort_peak = 0;
    QuickSort(array, 1, n);
    ASSERT_TRUE(std::is_sorted(array.begin(), array.end()));
    EXPECT_LE(stack_watch::quick_sort_peak,
              std::bit_width(static_cast<std::uint32_t>(n)) - 1)
        << "n " << n;
  }
}

#endif  // SORTBENCH_CHECKED

// An arrangement whose right parts of two elements outnumber the room of
// QuickSort2's stack: the room fills up exactly (as checked builds see), and
// the checked table would abort on the first slot past it. Where hi / 5 is
// odd the slots hold whole ranges with none to spare, and where it is even
// one slot is left over. The ranges that
// found no room are sorted at once, so the whole range still ends sorted, one
// plot per pass.
TEST(QuickSort2StackTest, RangesBeyondTheRoomAreSortedWithoutOverrunningTheStack) {
  for (std::int32_t n : {20, 26, 36, 58, 100, 458, 460}) {
    const std::int32_t room = (n / 5 + 11) / 2;
    const std::vector<std::int32_t> input = RightPairArrangement(n);
    ASSERT_GT((n - 2) / 2, room);
    ASSERT_TRUE(std::is_permutation(input.begin(), input.end(), Ascending(n).begin()));

    std::vector<std::int32_t> array = input;
    ResetPlots(1);
#if SORTBENCH_CHECKED
    stack_watch::quick_sort2_peak = 0;
#endif
    QuickSort2(array, 1, n);
    EXPECT_EQ(array, Ascending(n)) << "n " << n;
#if SORTBENCH_CHECKED
    EXPECT_EQ(stack_watch::quick_sort2_peak, room) << "n " << n;
#endif
    // (n - 2) / 2 passes that leave a pair, the last pass over 1..2, and one
    // pass for each pair.
    EXPECT_EQ(RecordedPlots().size(), static_cast<std::size_t>(n - 1)) << "n " << n;
  }
}

struct CompareCase {
  std::int32_t a, b, sign;
};

TEST(CompareValuesTest, GivesTheSignOfTheTrueDifference) {
  const CompareCase cases[] = {
      {1, 2, -1},           {2, 1, 1},
      {7, 7, 0},            {-5, -5, 0},
      {INT_MIN32, 1, -1},   {1, INT_MIN32, 1},
      {INT_MAX32, -1, 1},   {-2, INT_MAX32, -1},
      {INT_MIN32, INT_MAX32, -1}, {INT_MAX32, INT_MIN32, 1},
  };
  for (const CompareCase& c : cases) {
    ResetPlots(0);
    EXPECT_EQ(CompareValues(c.a, c.b), c.sign) << c.a << " against " << c.b;
    EXPECT_TRUE(RecordedPlots().empty());
  }
}

TEST(CompareValuesTest, PlotsTheTestArrayOnceWhilePlotting) {
  ResetPlots(1);
  EXPECT_EQ(CompareValues(3, 4), -1);
  ASSERT_EQ(RecordedPlots().size(), 1u);
  EXPECT_EQ(RecordedPlots()[0].pause_ms, 1);
  EXPECT_EQ(RecordedPlots()[0].elements.size(), static_cast<std::size_t>(ELEMENT_COUNT));
}

}  // namespace
}  // namespace sortbench
