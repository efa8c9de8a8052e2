#include "sorts/selection_insertion_sorts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/recording_plot.hpp"
#include "support/sort_check.hpp"

// Every array here is exactly as long as the routine's range needs, so a
// checked build aborts on any read of element 0 or past the end.
namespace sortbench {
namespace {

using testing::Ascending;
using testing::Descending;
using testing::PlotRecord;
using testing::RecordedPlots;
using testing::ResetPlots;
using testing::SortedRangeOf;

using Routine = void (*)(ArrayView, std::int32_t);

struct FrontCase {
  std::string name;
  std::vector<std::int32_t> input;
  std::int32_t n;
  std::size_t plots;  // the same for both routines: one per pass
  // Copies in InsertSort's walk; pinned only for distinct values, where
  // they can be read off the pictures.
  std::optional<std::int64_t> insert_copies;
  friend void PrintTo(const FrontCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<FrontCase> Cases() {
  return {
      {"Empty", {}, 0, 0, 0},
      {"One", {7}, 1, 0, 0},
      {"TwoOutOfOrder", {2, 1}, 2, 1, 1},
      {"Ascending460", Ascending(460), 460, 459, 0},
      {"Descending460", Descending(460), 460, 459, 105570},
      {"Repeated", {5, 3, 5, 3, 5, 3, 1, 1}, 8, 7, std::nullopt},
      // The elements after n must stay where they are.
      {"PrefixOfLongerArray", {3, 1, 2, 0}, 3, 2, 2},
      {"TwoOfFour", {9, 8, 7, 6}, 2, 1, 1},
      // The last element walks all the way to index 1.
      {"SmallestLast", {4, 5, 6, 1}, 4, 3, 3},
  };
}

// The copies of one insertion pass, read off the pictures before and after
// it: with distinct values each copy changes the place it lands on, and the
// held value's store changes one place more.
std::int64_t CopiesSeenInPlots(const std::vector<std::int32_t>& input) {
  std::int64_t copies = 0;
  const std::vector<std::int32_t>* before = &input;
  for (const PlotRecord& plot : RecordedPlots()) {
    std::int64_t changed = 0;
    for (std::size_t i = 0; i < input.size(); ++i) {
      if (plot.elements[i] != (*before)[i]) ++changed;
    }
    if (changed > 0) copies += changed - 1;
    before = &plot.elements;
  }
  return copies;
}

class SelectionInsertionSortsTest : public ::testing::TestWithParam<FrontCase> {};

void ExpectRun(Routine routine, const FrontCase& c) {
  std::vector<std::int32_t> array = c.input;
  ResetPlots(1);
  routine(array, c.n);
  EXPECT_TRUE(SortedRangeOf(c.input, array, 1, c.n));
  EXPECT_EQ(RecordedPlots().size(), c.plots);
  for (const PlotRecord& plot : RecordedPlots()) EXPECT_EQ(plot.pause_ms, 10);
}

TEST_P(SelectionInsertionSortsTest, SelectionSort) { ExpectRun(SelectionSort, GetParam()); }

TEST_P(SelectionInsertionSortsTest, InsertSort) {
  ExpectRun(InsertSort, GetParam());
  if (GetParam().insert_copies) {
    EXPECT_EQ(CopiesSeenInPlots(GetParam().input), *GetParam().insert_copies);
  }
}

TEST_P(SelectionInsertionSortsTest, NoPlotsWhileTimed) {
  for (Routine routine : {SelectionSort, InsertSort}) {
    std::vector<std::int32_t> array = GetParam().input;
    ResetPlots(0);
    routine(array, GetParam().n);
    EXPECT_TRUE(SortedRangeOf(GetParam().input, array, 1, GetParam().n));
    EXPECT_TRUE(RecordedPlots().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectionInsertionSortsTest, ::testing::ValuesIn(Cases()),
                         [](const auto& param_info) { return param_info.param.name; });

std::vector<std::int32_t> RandomValues(std::int32_t n, std::int32_t spread, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_int_distribution<std::int32_t> value(-spread, spread);
  std::vector<std::int32_t> values(static_cast<std::size_t>(n));
  for (auto& element : values) element = value(engine);
  return values;
}

// After pass p the front 1..p holds the p smallest values in order, and each
// pass moves at most two elements.
TEST(SelectionSortPasses, EachPassBringsTheNextSmallestToTheFront) {
  const std::vector<std::int32_t> input = RandomValues(120, 30, 7);
  std::vector<std::int32_t> array = input;
  ResetPlots(1);
  SelectionSort(array, 120);
  std::vector<std::int32_t> sorted = input;
  std::sort(sorted.begin(), sorted.end());
  ASSERT_EQ(RecordedPlots().size(), 119u);
  const std::vector<std::int32_t>* before = &input;
  for (std::size_t pass = 1; pass <= RecordedPlots().size(); ++pass) {
    const std::vector<std::int32_t>& after = RecordedPlots()[pass - 1].elements;
    EXPECT_TRUE(std::equal(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(pass),
                           after.begin()))
        << "pass " << pass;
    EXPECT_LE(std::inner_product(before->begin(), before->end(), after.begin(), 0, std::plus<>(),
                                 std::not_equal_to<>()),
              2)
        << "pass " << pass;
    before = &after;
  }
}

// Of equal smallest values the first is taken, so the element it displaces
// lands on the first one's place, not the last one's.
TEST(SelectionSortPasses, TakesTheFirstOfEqualSmallestValues) {
  std::vector<std::int32_t> array = {2, 1, 1};
  ResetPlots(1);
  SelectionSort(array, 3);
  ASSERT_EQ(RecordedPlots().size(), 2u);
  EXPECT_EQ(RecordedPlots()[0].elements, (std::vector<std::int32_t>{1, 2, 1}));
  EXPECT_EQ(array, (std::vector<std::int32_t>{1, 1, 2}));
}

// After pass p the front 1..p + 1 is the input's front sorted, and the rest
// has not been touched yet.
TEST(InsertSortPasses, EachPassGrowsTheSortedFrontByOne) {
  const std::vector<std::int32_t> input = RandomValues(120, 30, 8);
  std::vector<std::int32_t> array = input;
  ResetPlots(1);
  InsertSort(array, 120);
  ASSERT_EQ(RecordedPlots().size(), 119u);
  for (std::int32_t pass = 1; pass <= 119; ++pass) {
    EXPECT_TRUE(SortedRangeOf(input, RecordedPlots()[static_cast<std::size_t>(pass - 1)].elements,
                              1, pass + 1))
        << "pass " << pass;
  }
}

TEST(SelectionInsertionSortsRandom, MatchSortedCopy) {
  unsigned seed = 100;
  for (const std::int32_t n : {2, 3, 10, 57, 460}) {
    // A narrow spread for many repeats, a wide one for nearly none.
    for (const std::int32_t spread : {3, 1'000'000}) {
      const std::vector<std::int32_t> input = RandomValues(n, spread, ++seed);
      for (Routine routine : {SelectionSort, InsertSort}) {
        std::vector<std::int32_t> array = input;
        ResetPlots(0);
        routine(array, n);
        EXPECT_TRUE(SortedRangeOf(input, array, 1, n)) << "n = " << n << ", spread " << spread;
      }
    }
  }
}

}  // namespace
}  // namespace sortbench
