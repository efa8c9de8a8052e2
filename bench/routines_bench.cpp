// Every routine of the sort table on the program's workload, beside its plain
// loop and std::sort: one call per iteration on a fresh input, the copy of the
// input measured apart and taken off the figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/counters.hpp"
#include "bench/plain_loops.hpp"
#include "bench/registry.hpp"
#include "bench/workload.hpp"
#include "data/sort_data.hpp"
#include "driver/sort_table.hpp"

namespace sortbench::bench {
namespace {

constexpr double ELEMENTS = ELEMENT_COUNT;

// After the loop: the last result against a sorted copy of the last input, so
// that a row never times a routine that stopped sorting.
void CheckSorted(benchmark::State& state, const InputFeed& feed, const std::int32_t* first) {
  Input expected = feed.Last();
  std::sort(expected.begin(), expected.end());
  if (!std::equal(expected.begin(), expected.end(), first)) {
    state.SkipWithError("the result is not the sorted input");
  }
}

void TimeRoutine(benchmark::State& state, const SortEntry& entry, Shape shape) {
  // The timed loop of the program runs with both flags at 0: no routine plots.
  ShowPlots = 0;
  PlotWhileSorting = 0;
  InputFeed feed(shape);
  std::int32_t* const first = &SortData[1];
  const LoopClock clock;
  for (auto _ : state) {
    feed.CopyNextTo(first);
    CallRoutine(entry, SortData, ELEMENT_COUNT);
    benchmark::ClobberMemory();
  }
  clock.Report(state, CopyCostNs(), ELEMENTS, "elem");
  if (entry.count_routine != nullptr || entry.range_routine != nullptr) {
    CheckSorted(state, feed, first);
  }
}

void TimePlainLoop(benchmark::State& state, PlainLoop loop, Shape shape) {
  // Element i at buffer[i], as the routines index them.
  alignas(64) std::array<std::int32_t, ELEMENT_COUNT + 1> buffer{};
  std::int32_t* const a = buffer.data();
  InputFeed feed(shape);
  const LoopClock clock;
  for (auto _ : state) {
    feed.CopyNextTo(a + 1);
    loop(a, ELEMENT_COUNT);
    benchmark::ClobberMemory();
  }
  clock.Report(state, CopyCostNs(), ELEMENTS, "elem");
  CheckSorted(state, feed, a + 1);
}

void TimeStdSort(benchmark::State& state, Shape shape) {
  std::int32_t* const first = &SortData[1];
  InputFeed feed(shape);
  const LoopClock clock;
  for (auto _ : state) {
    feed.CopyNextTo(first);
    std::sort(first, first + ELEMENT_COUNT);
    benchmark::ClobberMemory();
  }
  clock.Report(state, CopyCostNs(), ELEMENTS, "elem");
  CheckSorted(state, feed, first);
}

}  // namespace

void RegisterRoutineBenchmarks() {
  for (const Shape shape : SHAPES) {
    const std::string suffix = BenchmarkName({"/", ShapeName(shape)});
    for (const SortEntry& entry : SortTable) {
      const std::string routine = RoutineName(entry);
      Register(BenchmarkName({ROUTINE_PREFIX, routine, suffix}),
               [&entry, shape](benchmark::State& state) { TimeRoutine(state, entry, shape); });
      if (const PlainLoop loop = PlainLoopOfEntry(entry.number)) {
        Register(BenchmarkName({PLAIN_PREFIX, routine, suffix}),
                 [loop, shape](benchmark::State& state) { TimePlainLoop(state, loop, shape); });
      }
      if (const PlainLoop loop = ScalarLoopOfEntry(entry.number)) {
        Register(BenchmarkName({SCALAR_PREFIX, routine, suffix}),
                 [loop, shape](benchmark::State& state) { TimePlainLoop(state, loop, shape); });
      }
    }
    Register(BenchmarkName({STD_SORT_NAME, suffix}),
             [shape](benchmark::State& state) { TimeStdSort(state, shape); });
  }
}

}  // namespace sortbench::bench
