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

const SortEntry& Quick() { return EntryNumber(7); }
const SortEntry& Bubble() { return EntryNumber(1); }

// Every reading of the clock moves it on by the cost of the size being
// measured, so that a block of k sorts reads as cost(n) in all.
struct CostedRun {
  platform::testing::VirtualClock clock;
  std::int32_t current_n = 0;
  std::vector<std::int32_t> measured;
  std::vector<std::string> failures;

  explicit CostedRun(std::function<std::int64_t(std::int32_t n)> cost_ms) {
    clock.on_read = [this, cost_ms](std::int64_t) { clock.AdvanceMs(cost_ms(current_n)); };
  }
  std::vector<report::RoutineGrowth> Run(std::span<const SortEntry> entries,
                                         const GrowthSettings& settings) {
    const GrowthHooks hooks{[this](const SortEntry&, std::int32_t n) {
                              current_n = n;
                              measured.push_back(n);
                            },
                            [this](const std::string& line) { failures.push_back(line); }};
    return MeasureGrowth(entries, settings, hooks);
  }
};

TEST(GrowthRun, StopsAfterTheFirstSizeOverTheBudget) {
  // One sort of n elements "takes" n ms: 256 ms is the first over 0.25 s.
  CostedRun run([](std::int32_t n) { return n; });
  const std::vector<SortEntry> entries = {Quick()};
  const auto routines = run.Run(entries, {{16, 32, 64, 128, 256, 512, 1024}, 0.25});
  ASSERT_EQ(routines.size(), 1u);
  const report::RoutineGrowth& quick = routines[0];
  EXPECT_EQ(run.measured, (std::vector<std::int32_t>{16, 32, 64, 128, 256}));
  ASSERT_EQ(quick.points.size(), 5u);
  EXPECT_EQ(quick.stop, report::StopReason::BUDGET);
  EXPECT_EQ(quick.stopped_at, 256);
  EXPECT_EQ(report::StopText(quick, 0.25), "at 256: 0.256 s a sort, over 0.25 s");
  // Each block is one sort, as one sort already lasts over 5 ms, and each
  // point holds every block and their median.
  for (const report::GrowthPoint& point : quick.points) {
    EXPECT_EQ(point.sorts_per_block, 1) << point.n;
    EXPECT_EQ(point.block_s.size(), static_cast<std::size_t>(GROWTH_BLOCKS));
    EXPECT_NEAR(point.median_s, point.n / 1000.0, 1e-12) << point.n;
  }
  EXPECT_TRUE(run.failures.empty());
}

TEST(GrowthRun, AShortSortIsTimedInBlocksOfSeveral) {
  // 2 ms a reading: a single sort reads 2 ms, so a block holds 3 sorts
  // (6 ms at least), and reads 2 ms for all three.
  CostedRun run([](std::int32_t) { return 2; });
  const std::vector<SortEntry> entries = {Quick()};
  const auto routines = run.Run(entries, {{64}, 0.25});
  ASSERT_EQ(routines[0].points.size(), 1u);
  EXPECT_EQ(routines[0].points[0].sorts_per_block, 3);
  EXPECT_NEAR(routines[0].points[0].median_s, 0.002 / 3, 1e-12);
}

TEST(GrowthRun, OverTheBudgetAtTheLastSizeIsNoStop) {
  CostedRun run([](std::int32_t n) { return n; });
  const std::vector<SortEntry> entries = {Bubble(), Quick()};
  const auto routines = run.Run(entries, {{100, 400}, 0.3});
  ASSERT_EQ(routines.size(), 2u);
  for (const report::RoutineGrowth& routine : routines) {
    EXPECT_EQ(routine.points.size(), 2u) << routine.label;
    EXPECT_EQ(routine.stop, report::StopReason::NONE) << routine.label;
  }
}

TEST(GrowthRun, EntriesWithoutARoutineAreLeftOut) {
  CostedRun run([](std::int32_t) { return 10; });
  const auto routines = run.Run(SortTable, {{16}, 0.25});
  EXPECT_EQ(routines.size(), 12u);
  for (const report::RoutineGrowth& routine : routines) EXPECT_NE(routine.label, "NX_QSort");
}

// Sorted, but with a value lost: element 1 takes element 2's value.
void SortsButLosesAValue(ArrayView array, std::int32_t n) {
  std::sort(&array[1], &array[1] + n);
  if (n >= 2) array[1] = array[2];
}
// Right for small arrays only, as a fixed room would be.
void WrongAbove100(ArrayView array, std::int32_t n) {
  std::sort(&array[1], &array[1] + std::min(n, 100));
}

TEST(GrowthRun, AWrongResultStopsTheRoutineByNameAndSize) {
  CostedRun run([](std::int32_t) { return 10; });
  const std::vector<SortEntry> entries = {{20, "Lossy Sort", SortsButLosesAValue, nullptr},
                                          {21, "Small Sort", WrongAbove100, nullptr},
                                          Quick()};
  const auto routines = run.Run(entries, {{16, 64, 256}, 0.25});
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
