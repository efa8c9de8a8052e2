// The growth run on the virtual clock: where a routine stops, what a point
// holds, and the check of every result.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "data/sort_data.hpp"
#include "driver/growth.hpp"
#include "driver/random_input.hpp"
#include "platform/random.hpp"
#include "support/virtual_clock.hpp"

namespace sortbench {
namespace {

// Sorts that take a chosen time on the virtual clock: a sort of n elements
// lasts g_cost_ms(n).
platform::testing::VirtualClock* g_clock = nullptr;
std::int64_t (*g_cost_ms)(std::int32_t n) = nullptr;

void Sort(ArrayView array, std::int32_t n) { std::sort(&array[1], &array[1] + n); }
void TimedSort(ArrayView array, std::int32_t n) {
  Sort(array, n);
  g_clock->AdvanceMs(g_cost_ms(n));
}
// Sorted, but with a value lost: element 1 takes element 2's value.
void SortsButLosesAValue(ArrayView array, std::int32_t n) {
  TimedSort(array, n);
  array[1] = array[2];
}
// Right for small arrays only, as a fixed room would be.
void WrongAbove100(ArrayView array, std::int32_t n) {
  TimedSort(array, std::min(n, 100));
}
OperationCounts Uncounted(const SortEntry& entry, ArrayView array, std::int32_t n) {
  CallRoutine(entry, array, n);
  return {};
}

struct TimedRun {
  platform::testing::VirtualClock clock;
  std::vector<std::int32_t> measured;
  std::vector<std::string> failures;

  explicit TimedRun(std::int64_t (*cost_ms)(std::int32_t n)) {
    g_clock = &clock;
    g_cost_ms = cost_ms;
  }
  ~TimedRun() { g_clock = nullptr; }
  std::vector<report::RoutineGrowth> Run(std::span<const SortEntry> entries,
                                         std::vector<std::int32_t> sizes, double budget_s) {
    const GrowthHooks hooks{[this](const SortEntry&, std::int32_t n) { measured.push_back(n); },
                            [this](const std::string& line) { failures.push_back(line); }};
    return MeasureGrowth(entries, {std::move(sizes), budget_s, Input::RANDOM, Uncounted}, hooks);
  }
};

const SortEntry TIMED{1, "Timed Sort", TimedSort, nullptr};

TEST(GrowthRun, StopsAfterTheFirstSizeOverTheBudget) {
  // One sort of n elements takes n ms: 256 ms is the first over 0.25 s.
  TimedRun run([](std::int32_t n) { return std::int64_t{n}; });
  const std::vector<SortEntry> entries = {TIMED};
  const auto routines = run.Run(entries, {16, 32, 64, 128, 256, 512, 1024}, 0.25);
  ASSERT_EQ(routines.size(), 1u);
  const report::RoutineGrowth& timed = routines[0];
  EXPECT_EQ(run.measured, (std::vector<std::int32_t>{16, 32, 64, 128, 256}));
  ASSERT_EQ(timed.points.size(), 5u);
  EXPECT_EQ(timed.stop, report::StopReason::BUDGET);
  EXPECT_EQ(timed.stopped_at, 256);
  EXPECT_EQ(report::StopText(timed, 0.25), "at 256: 0.256 s a sort, over 0.25 s");
  // One sort already lasts over 5 ms, so each block is one sort; each point
  // holds every block and their median.
  for (const report::GrowthPoint& point : timed.points) {
    EXPECT_EQ(point.sorts_per_block, 1) << point.n;
    EXPECT_EQ(point.block_s.size(), static_cast<std::size_t>(GROWTH_BLOCKS));
    EXPECT_NEAR(point.median_s, point.n / 1000.0, 1e-12) << point.n;
  }
  EXPECT_TRUE(run.failures.empty());
}

TEST(GrowthRun, OverTheBudgetAtTheLastSizeIsNoStop) {
  TimedRun run([](std::int32_t n) { return std::int64_t{n}; });
  const std::vector<SortEntry> entries = {TIMED};
  const auto routines = run.Run(entries, {100, 400}, 0.3);
  EXPECT_EQ(routines[0].points.size(), 2u);
  EXPECT_EQ(routines[0].stop, report::StopReason::NONE);
}

TEST(GrowthRun, AShortSortIsTimedInBlocksOfAtLeastFiveMilliseconds) {
  // 2 ms a sort: a block of 1 lasts 2 ms, one of 4 (the next guess) 8 ms.
  TimedRun run([](std::int32_t) { return std::int64_t{2}; });
  const std::vector<SortEntry> entries = {TIMED};
  const auto routines = run.Run(entries, {64}, 0.25);
  ASSERT_EQ(routines[0].points.size(), 1u);
  EXPECT_EQ(routines[0].points[0].sorts_per_block, 4);
  EXPECT_NEAR(routines[0].points[0].median_s, 0.002, 1e-12);
}

TEST(GrowthRun, EveryRoutineOfTheTableButTheEntryWithout) {
  // Each reading of the clock moves it 10 ms on, so that every block of the
  // real routines is one sort.
  TimedRun run([](std::int32_t) { return std::int64_t{0}; });
  run.clock.on_read = [&run](std::int64_t) { run.clock.AdvanceMs(10); };
  const auto routines = run.Run(SortTable, {16, 100}, 0.25);
  ASSERT_EQ(routines.size(), 12u);
  for (const report::RoutineGrowth& routine : routines) {
    EXPECT_NE(routine.label, "NX_QSort");
    EXPECT_EQ(routine.points.size(), 2u) << routine.label;
  }
  EXPECT_TRUE(run.failures.empty());
}

TEST(GrowthRun, AWrongResultStopsTheRoutineByNameAndSize) {
  TimedRun run([](std::int32_t) { return std::int64_t{10}; });
  const std::vector<SortEntry> entries = {{20, "Lossy Sort", SortsButLosesAValue, nullptr},
                                          {21, "Small Sort", WrongAbove100, nullptr},
                                          TIMED};
  const auto routines = run.Run(entries, {16, 64, 256}, 0.25);
  ASSERT_EQ(routines.size(), 3u);
  EXPECT_EQ(routines[0].stop, report::StopReason::WRONG_RESULT);
  EXPECT_EQ(routines[0].stopped_at, 16);
  EXPECT_TRUE(routines[0].points.empty());
  EXPECT_EQ(routines[1].stop, report::StopReason::WRONG_RESULT);
  EXPECT_EQ(routines[1].stopped_at, 256);
  EXPECT_EQ(routines[1].points.size(), 2u);
  EXPECT_EQ(routines[2].stop, report::StopReason::NONE);
  ASSERT_EQ(run.failures.size(), 2u);
  EXPECT_EQ(run.failures[0], "Lossy Sort sorted 16 elements wrongly: element 1 is 2, not 1");
  EXPECT_TRUE(run.failures[1].starts_with("Small Sort sorted 256 elements wrongly: element "))
      << run.failures[1];
}

TEST(RandomInput, TheBenchmarksShuffleAtItsOwnSize) {
  platform::RestartRandom();
  for (std::int32_t i = 1; i <= ELEMENT_COUNT; ++i) SortData[i] = i;
  ShuffleArray(SortData);
  const std::vector<std::int32_t> shuffled(SortData.Values().begin(), SortData.Values().end());

  platform::RestartRandom();
  std::vector<std::int32_t> input(ELEMENT_COUNT);
  FillRandomInput(input);
  EXPECT_EQ(input, shuffled);
}

TEST(RandomInput, AnySizeIsAShuffleOfOneToNByTwoNDraws) {
  for (const std::int32_t n : {2, 3, 17, 1000}) {
    platform::RestartRandom();
    std::vector<std::int32_t> input(static_cast<std::size_t>(n));
    FillRandomInput(input);
    const double after = platform::UniformDraw();
    // The input took 2n draws: the next one is the source's (2n + 1)th.
    platform::RandomSource reference;
    for (std::int32_t draw = 0; draw < 2 * n; ++draw) reference.NextWord();
    EXPECT_EQ(after, reference.NextWord() / 4294967296.0) << n;
    std::vector<std::int32_t> sorted = input;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::int32_t> one_to_n(static_cast<std::size_t>(n));
    std::iota(one_to_n.begin(), one_to_n.end(), 1);
    EXPECT_EQ(sorted, one_to_n) << n;
  }
  EXPECT_EQ(IndexForDraw(0.0, 1048576), 1);
  EXPECT_EQ(IndexForDraw(1.0 - 1.0 / 4294967296.0, 1048576), 1048576);
}

}  // namespace
}  // namespace sortbench
