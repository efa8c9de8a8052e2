#include "sorts/gap_sorts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>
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

constexpr std::int32_t SHELL_PAUSE_MS = 300;
constexpr std::int32_t POSITION_PAUSE_MS = 1;

struct GapCase {
  std::string name;
  std::vector<std::int32_t> input;
  std::int32_t n;  // FastSort is called with the range 1..n
  std::size_t shell_plots, shell2_plots;
  std::optional<std::size_t> fast_plots;  // not pinned where nobody counted them
  friend void PrintTo(const GapCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<GapCase> Cases() {
  return {
      {"Empty", {}, 0, 0, 0, 0},
      // ShellSort2 runs its gap-1 pass for the one position; FastSort(1, 1)
      // gets a gap-1 pass without positions.
      {"One", {7}, 1, 0, 1, 0},
      {"TwoOutOfOrder", {2, 1}, 2, 1, 3, 1},
      // ShellSort2 skips gaps 9 and 5 and plots 2 + 3 + 4 times.
      {"Descending4", {4, 3, 2, 1}, 4, 2, 9, 4},
      // Already in order: no exchange, so FastSort never plots; the other two
      // plot at every pass or position all the same.
      {"Ascending460", Ascending(460), 460, 8, 2285, 0},
      {"Descending460", Descending(460), 460, 8, 2285, std::nullopt},
      // FastSort meets several equal pairs a gap apart and must not plot them.
      {"Repeated", {5, 3, 5, 3, 5, 3, 1, 1}, 8, 3, 25, 7},
      // The element after n must stay where it is.
      {"PrefixOfLongerArray", {3, 1, 2, 0}, 3, 1, 6, 2},
  };
}

class GapSortsTest : public ::testing::TestWithParam<GapCase> {};

void ExpectPlots(std::size_t expected, std::int32_t pause_ms) {
  EXPECT_EQ(RecordedPlots().size(), expected);
  for (const PlotRecord& plot : RecordedPlots()) EXPECT_EQ(plot.pause_ms, pause_ms);
}

TEST_P(GapSortsTest, ShellSort) {
  const GapCase& c = GetParam();
  std::vector<std::int32_t> array = c.input;
  ResetPlots(1);
  ShellSort(array, c.n);
  EXPECT_TRUE(SortedRangeOf(c.input, array, 1, c.n));
  ExpectPlots(c.shell_plots, SHELL_PAUSE_MS);
}

TEST_P(GapSortsTest, ShellSort2) {
  const GapCase& c = GetParam();
  std::vector<std::int32_t> array = c.input;
  ResetPlots(1);
  ShellSort2(array, c.n);
  EXPECT_TRUE(SortedRangeOf(c.input, array, 1, c.n));
  ExpectPlots(c.shell2_plots, POSITION_PAUSE_MS);
}

TEST_P(GapSortsTest, FastSort) {
  const GapCase& c = GetParam();
  std::vector<std::int32_t> array = c.input;
  ResetPlots(1);
  FastSort(array, 1, c.n);
  EXPECT_TRUE(SortedRangeOf(c.input, array, 1, c.n));
  if (c.fast_plots) {
    ExpectPlots(*c.fast_plots, POSITION_PAUSE_MS);
  } else {
    for (const PlotRecord& plot : RecordedPlots()) EXPECT_EQ(plot.pause_ms, POSITION_PAUSE_MS);
  }
}

TEST_P(GapSortsTest, NoPlotsWhileTimed) {
  const GapCase& c = GetParam();
  for (auto run : {+[](ArrayView a, std::int32_t n) { ShellSort(a, n); },
                   +[](ArrayView a, std::int32_t n) { ShellSort2(a, n); },
                   +[](ArrayView a, std::int32_t n) { FastSort(a, 1, n); }}) {
    std::vector<std::int32_t> array = c.input;
    ResetPlots(0);
    run(array, c.n);
    EXPECT_TRUE(SortedRangeOf(c.input, array, 1, c.n));
    EXPECT_TRUE(RecordedPlots().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GapSortsTest, ::testing::ValuesIn(Cases()),
                         [](const auto& param_info) { return param_info.param.name; });

// No two elements gap apart out of order.
::testing::AssertionResult GapSorted(const std::vector<std::int32_t>& elements, std::size_t gap) {
  for (std::size_t i = 0; i + gap < elements.size(); ++i) {
    if (elements[i] > elements[i + gap]) {
      return ::testing::AssertionFailure() << "elements " << i + 1 << " and " << i + gap + 1
                                           << " are out of order for gap " << gap;
    }
  }
  return ::testing::AssertionSuccess();
}

std::vector<std::int32_t> Shuffled(std::int32_t n, unsigned seed) {
  std::vector<std::int32_t> values = Ascending(n);
  std::mt19937 engine(seed);
  std::shuffle(values.begin(), values.end(), engine);
  return values;
}

// The picture at the end of each pass shows which gap that pass used.
TEST(GapSortsPasses, ShellSortHalvesTheCountBeforeEachPass) {
  std::vector<std::int32_t> array = Shuffled(460, 1);
  ResetPlots(1);
  ShellSort(array, 460);
  const std::vector<std::size_t> gaps = {230, 115, 57, 28, 14, 7, 3, 1};
  ASSERT_EQ(RecordedPlots().size(), gaps.size());
  for (std::size_t pass = 0; pass < gaps.size(); ++pass) {
    EXPECT_TRUE(GapSorted(RecordedPlots()[pass].elements, gaps[pass])) << "pass " << pass + 1;
  }
}

TEST(GapSortsPasses, ShellSort2UsesItsFixedGapsInOrder) {
  std::vector<std::int32_t> array = Shuffled(460, 2);
  ResetPlots(1);
  ShellSort2(array, 460);
  ASSERT_EQ(RecordedPlots().size(), 2285u);
  std::size_t last_plot_of_pass = 0;
  for (const std::size_t gap : {9u, 5u, 3u, 2u, 1u}) {
    last_plot_of_pass += 460 - gap + 1;
    EXPECT_TRUE(GapSorted(RecordedPlots()[last_plot_of_pass - 1].elements, gap));
  }
}

// A range that starts above 1, fenced by values that would be drawn into it
// if a walk or a pass crossed its ends: large ones below lo, small ones above
// hi.
TEST(GapSortsRange, FastSortKeepsToItsRange) {
  const std::vector<std::int32_t> input = {100, 100, 100, 9, 7, 8, 6, 5, -100, -100};
  std::vector<std::int32_t> array = input;
  ResetPlots(1);
  FastSort(array, 4, 8);
  EXPECT_TRUE(SortedRangeOf(input, array, 4, 8));
  // Gaps 6 (no positions), 3 and 1. A first gap taken from the length, 5 / 2,
  // would show a different first picture.
  ASSERT_EQ(RecordedPlots().size(), 4u);
  EXPECT_EQ(RecordedPlots()[0].elements,
            (std::vector<std::int32_t>{100, 100, 100, 6, 7, 8, 9, 5, -100, -100}));
}

TEST(GapSortsRange, FastSortOnAnEmptyRangeDoesNothing) {
  const std::vector<std::int32_t> input = {4, 3, 2, 1, 0, -1, -2, -3};
  for (const auto& [lo, hi] : {std::pair{5, 4}, std::pair{8, 1}, std::pair{1, 0}}) {
    std::vector<std::int32_t> array = input;
    ResetPlots(1);
    FastSort(array, lo, hi);
    EXPECT_EQ(array, input) << lo << ".." << hi;
    EXPECT_TRUE(RecordedPlots().empty()) << lo << ".." << hi;
  }
}

// Random values with many repeats, at lengths around the gap sizes.
TEST(GapSortsRandom, MatchSortedCopy) {
  std::mt19937 engine(2024);
  for (const std::int32_t n : {3, 5, 9, 10, 17, 64, 101, 460}) {
    std::uniform_int_distribution<std::int32_t> value(-n / 4, n / 4);
    std::vector<std::int32_t> input(static_cast<std::size_t>(n));
    for (auto& element : input) element = value(engine);
    ResetPlots(0);

    std::vector<std::int32_t> array = input;
    ShellSort(array, n);
    EXPECT_TRUE(SortedRangeOf(input, array, 1, n)) << "ShellSort, n = " << n;

    array = input;
    ShellSort2(array, n);
    EXPECT_TRUE(SortedRangeOf(input, array, 1, n)) << "ShellSort2, n = " << n;

    std::uniform_int_distribution<std::int32_t> bound(1, n);
    const std::int32_t lo = bound(engine);
    const std::int32_t hi = std::uniform_int_distribution<std::int32_t>(lo, n)(engine);
    array = input;
    FastSort(array, lo, hi);
    EXPECT_TRUE(SortedRangeOf(input, array, lo, hi)) << "FastSort, " << lo << ".." << hi;
    array = input;
    FastSort(array, 1, n);
    EXPECT_TRUE(SortedRangeOf(input, array, 1, n)) << "FastSort, 1.." << n;
  }
}

}  // namespace
}  // namespace sortbench
