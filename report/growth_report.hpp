#pragma once
// What a growth run measured: for each routine, a point per size (the time
// of one sort, the median of several blocks, and the operations counted),
// where and why it stopped, and the laws its points fit.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/complexity_fit.hpp"
#include "report/run_report.hpp"

namespace report {

struct GrowthCounts {
  std::int64_t comparisons = 0;
  std::int64_t exchanges = 0;
  std::int64_t writes = 0;
  std::int64_t working_bytes = 0;

  // What the fit from counts takes: every comparison, exchange and write.
  std::int64_t Operations() const { return comparisons + exchanges + writes; }
  bool Counted() const { return comparisons != 0 || exchanges != 0 || writes != 0; }
};

struct GrowthPoint {
  std::int32_t n = 0;
  std::int32_t sorts_per_block = 0;
  std::vector<double> block_s;  // each block's time, divided by its sorts
  double median_s = 0;          // of block_s: the time of one sort
  GrowthCounts counts;          // of one more sort, by the counting build
};

enum class StopReason { NONE, BUDGET, WRONG_RESULT };

struct RoutineGrowth {
  std::int32_t number = 0;
  std::string label;
  std::vector<GrowthPoint> points;  // ascending n
  StopReason stop = StopReason::NONE;
  std::int32_t stopped_at = 0;  // the size that stopped it
};

struct RoutineFits {
  std::optional<ComplexityFit> counts;  // none when nothing was counted
  std::optional<ComplexityFit> times;
  std::optional<double> exponent;  // of the times, over the largest sizes
  // Both fits exist and their best laws differ.
  bool laws_differ = false;
};

struct GrowthReport {
  RunContext context;
  std::string input;  // "random"
  std::vector<std::int32_t> sizes;
  double budget_s = 0;
  std::int32_t blocks = 0;    // per point
  double min_block_s = 0;     // each block at least this long, where memory allows
  std::vector<RoutineGrowth> routines;
  std::vector<RoutineFits> fits;  // one per routine, in the same order
};

// The points of a routine fitted against the laws, from the counts and from
// the times alike.
RoutineFits FitRoutine(const RoutineGrowth& routine);

// Nanoseconds per element of a point's median.
double NsPerElement(const GrowthPoint& point);

// "0.25 s a sort at 16384 is over the budget" and the like; empty for NONE.
std::string StopText(const RoutineGrowth& routine, double budget_s);

// The table on standard output: a routine a row.
std::string GrowthTable(const GrowthReport& run);

// Every point, every block and every fit, with the context.
std::string GrowthJson(const GrowthReport& run);

// A header line, then a point a row.
std::string GrowthCsv(const GrowthReport& run);

// Time per element against n on log-log axes, a line per routine.
std::string GrowthChart(const GrowthReport& run);

}  // namespace report
