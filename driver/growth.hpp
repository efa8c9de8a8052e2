#pragma once
// The growth run: each routine timed and counted on fresh inputs of each
// size, until one sort takes longer than the budget.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "data/inputs.hpp"
#include "driver/sort_table.hpp"
#include "report/growth_report.hpp"

namespace sortbench {

inline constexpr std::int32_t GROWTH_BLOCKS = 5;          // per point; the point is their median
inline constexpr double GROWTH_MIN_BLOCK_S = 0.005;       // each block at least this long...
inline constexpr std::int64_t GROWTH_BLOCK_ELEMENTS = 1 << 22;  // ...where 16 MiB of inputs allow

using CountingCall = OperationCounts (*)(const SortEntry& entry, ArrayView array, std::int32_t n);

struct GrowthSettings {
  std::vector<std::int32_t> sizes;  // ascending, each 2..MAX_GROWTH_SIZE
  double budget_s = 0.25;
  Input input = Input::RANDOM;  // each scaled to n
  CountingCall count = CountedCall;  // a test's own routines bring their own
};

struct GrowthHooks {
  // Before each point: the routine and the size about to be measured.
  std::function<void(const SortEntry& entry, std::int32_t n)> progress;
  // Each wrong result, in one line: which routine, which size, where.
  std::function<void(const std::string& line)> failure;
};

// Measures the entries that have a routine, in order. A routine stops
// growing after the first size at which one sort took longer than the
// budget, or gave a wrong result.
std::vector<report::RoutineGrowth> MeasureGrowth(std::span<const SortEntry> entries,
                                                 const GrowthSettings& settings,
                                                 const GrowthHooks& hooks);

}  // namespace sortbench
