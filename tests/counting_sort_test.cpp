#include "sorts/counting_sort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "sorts/partition_sorts.hpp"
#include "support/recording_plot.hpp"
#include "support/sort_check.hpp"

namespace sortbench {
namespace {

using testing::Ascending;
using testing::Descending;
using testing::RecordedPlots;
using testing::ResetPlots;
using testing::SortedRangeOf;

constexpr std::int32_t INT_MIN32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t INT_MAX32 = std::numeric_limits<std::int32_t>::max();

std::vector<std::int32_t> Shuffled460() {
  std::vector<std::int32_t> values = Ascending(460);
  std::mt19937 gen(8);
  std::shuffle(values.begin(), values.end(), gen);
  return values;
}

struct CountingCase {
  std::string name;
  std::vector<std::int32_t> input;
  std::int32_t lo, hi;
  std::size_t plots;  // one per value from the smallest to the largest
  friend void PrintTo(const CountingCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<CountingCase> Cases() {
  return {
      {"Shuffled460", Shuffled460(), 1, 460, 460},
      {"Ascending460", Ascending(460), 1, 460, 460},
      {"Descending460", Descending(460), 1, 460, 460},
      // 2 and 4 do not occur and are plotted all the same.
      {"Repeated", {5, 3, 5, 3, 5, 3, 1, 1}, 1, 8, 5},
      {"Negative", {-3, 7, -3, 0}, 1, 4, 11},
      {"AllEqual", std::vector<std::int32_t>(6, 9), 1, 6, 1},
      {"WideSpread", {1000, 1}, 1, 2, 1000},
      // The outer values would widen the span, and so the number of plots,
      // if the scan read them.
      {"SingleElement", {-100, 42, 100}, 2, 2, 1},
      {"InnerRange", {-100, 4, 2, 3, 100}, 2, 4, 3},
      // The walk over the values must stop at the largest without stepping
      // past the 32-bit maximum.
      {"NearMaximum", {INT_MAX32, INT_MAX32 - 2, INT_MAX32}, 1, 3, 3},
      {"NearMinimum", {INT_MIN32 + 1, INT_MIN32, INT_MIN32 + 1}, 1, 3, 2},
  };
}

class RapidSortTest : public ::testing::TestWithParam<CountingCase> {};

// Plot k comes after the value min + k: the elements from lo up hold every
// value up to it in order, and every element after them still holds what it
// held before the call.
std::vector<std::int32_t> ExpectedPlot(const CountingCase& c, const std::vector<std::int32_t>& sorted,
                                       std::int64_t value) {
  std::vector<std::int32_t> expected = c.input;
  const auto written = std::upper_bound(sorted.begin(), sorted.end(), value) - sorted.begin();
  std::copy_n(sorted.begin(), written, expected.begin() + (c.lo - 1));
  return expected;
}

TEST_P(RapidSortTest, WritesBackValueByValue) {
  const CountingCase& c = GetParam();
  std::vector<std::int32_t> array = c.input;
  ResetPlots(1);
  RapidSort(array, c.lo, c.hi);
  EXPECT_TRUE(SortedRangeOf(c.input, array, c.lo, c.hi));

  ASSERT_EQ(RecordedPlots().size(), c.plots);
  const std::vector<std::int32_t> sorted(array.begin() + (c.lo - 1), array.begin() + c.hi);
  for (std::size_t k = 0; k < c.plots; ++k) {
    EXPECT_EQ(RecordedPlots()[k].pause_ms, 1);
    ASSERT_EQ(RecordedPlots()[k].elements,
              ExpectedPlot(c, sorted, std::int64_t{sorted.front()} + static_cast<std::int64_t>(k)))
        << "plot " << k;
  }
}

TEST_P(RapidSortTest, NoPlotsWhileTimed) {
  std::vector<std::int32_t> array = GetParam().input;
  ResetPlots(0);
  RapidSort(array, GetParam().lo, GetParam().hi);
  EXPECT_TRUE(SortedRangeOf(GetParam().input, array, GetParam().lo, GetParam().hi));
  EXPECT_TRUE(RecordedPlots().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RapidSortTest, ::testing::ValuesIn(Cases()),
                         [](const auto& param_info) { return param_info.param.name; });

// A span of more entries than a 32-bit count can give (2^32 from the one
// extreme to the other, 2^31 from the minimum to -1) is not counted: the range
// goes to QuickSort, and is sorted and plotted exactly as QuickSort does it.
TEST(RapidSortTest, SpansBeyondA32BitCountAreSortedByQuickSort) {
  const std::vector<std::vector<std::int32_t>> inputs = {
      {INT_MAX32, INT_MIN32},
      {INT_MAX32, 0, INT_MIN32, 5, -1, INT_MIN32, 7},
      {-1, INT_MIN32, -1},
      {0, INT_MIN32},
      {INT_MAX32, -1},
  };
  for (const auto& input : inputs) {
    const auto hi = static_cast<std::int32_t>(input.size());
    std::vector<std::int32_t> by_quick_sort = input;
    ResetPlots(1);
    QuickSort(by_quick_sort, 1, hi);
    const std::vector<testing::PlotRecord> quick_sort_plots = RecordedPlots();

    std::vector<std::int32_t> array = input;
    ResetPlots(1);
    RapidSort(array, 1, hi);
    EXPECT_TRUE(SortedRangeOf(input, array, 1, hi));
    ASSERT_EQ(RecordedPlots().size(), quick_sort_plots.size());
    for (std::size_t k = 0; k < quick_sort_plots.size(); ++k) {
      EXPECT_EQ(RecordedPlots()[k].pause_ms, quick_sort_plots[k].pause_ms);
      EXPECT_EQ(RecordedPlots()[k].elements, quick_sort_plots[k].elements);
    }
  }
}

TEST(RapidSortRandomTest, RandomRangesEndSorted) {
  std::mt19937 gen(1460);
  for (int round = 0; round < 400; ++round) {
    const std::int32_t n = std::uniform_int_distribution<std::int32_t>(1, 600)(gen);
    std::uniform_int_distribution<std::int32_t> index(1, n);
    std::int32_t lo = index(gen);
    std::int32_t hi = index(gen);
    if (lo > hi) std::swap(lo, hi);

    // Values in a window of a few thousand, placed at either 32-bit extreme,
    // around 0 or anywhere; every fifth round the whole 32-bit range instead,
    // with both extremes inside the range.
    std::vector<std::int32_t> input(static_cast<std::size_t>(n));
    const std::int64_t width = std::uniform_int_distribution<std::int64_t>(0, 5000)(gen);
    const std::int64_t bases[] = {INT_MIN32, INT_MAX32 - width, -width / 2,
                                  std::uniform_int_distribution<std::int64_t>(
                                      INT_MIN32, INT_MAX32 - width)(gen)};
    const std::int64_t base = bases[round % 4];
    std::uniform_int_distribution<std::int64_t> window(base, base + width);
    std::uniform_int_distribution<std::int32_t> whole(INT_MIN32, INT_MAX32);
    const bool whole_range = round % 5 == 4;
    for (auto& v : input) v = whole_range ? whole(gen) : static_cast<std::int32_t>(window(gen));
    if (whole_range) {
      input[static_cast<std::size_t>(lo - 1)] = INT_MIN32;
      input[static_cast<std::size_t>(hi - 1)] = INT_MAX32;
    }

    std::vector<std::int32_t> array = input;
    ResetPlots(0);
    RapidSort(array, lo, hi);
    ASSERT_TRUE(SortedRangeOf(input, array, lo, hi))
        << "round " << round << ", n " << n << ", range " << lo << ".." << hi;
  }
}

}  // namespace
}  // namespace sortbench
