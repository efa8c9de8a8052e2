#pragma once
// The figures that every report of a run shows, from the samples alone. All
// are pure functions, O(n log n) in the number of samples.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sorts/operation_counts.hpp"

namespace report {

// The shuffles alone of one sample, timed just before it.
struct Baseline {
  double wall_s = 0;
  double cpu_s = 0;
};

// One timed phase: the wall time that the Elaps line shows, and the processor
// time that the program's thread used in it.
struct Sample {
  Sample() = default;
  Sample(double wall, double cpu, std::optional<Baseline> baseline = std::nullopt)
      : wall_s(wall), cpu_s(cpu), own_baseline(baseline) {}

  double wall_s = 0;
  double cpu_s = 0;
  std::optional<Baseline> own_baseline;  // with more than one run, for an entry with a routine
};

// The middle value, or the mean of the two middle ones. values must not be
// empty.
double Median(std::vector<double> values);

// The median of the distances from the median: half the values lie within it.
double MedianAbsoluteDeviation(const std::vector<double>& values);

// The number of separate groups that the values fall into, 1 when they form
// one. In sorted order, a gap parts two groups when it is at least 5 % of the
// median and more than three times the interquartile range of the nearest
// values on either side (a tenth of them, at least 3), and each group holds
// at least a tenth of the values (at least 2).
int SeparateGroups(std::vector<double> values);

// The Mann-Whitney U test of whether the values of a and b come from the same
// distribution: two-sided, the normal approximation with the correction for
// ties and the continuity correction. u is a's statistic: below n_a * n_b / 2
// when a's values tend to be the smaller.
struct RankTest {
  double u = 0;
  double z = 0;
  double p = 1;
};
RankTest MannWhitneyU(const std::vector<double>& a, const std::vector<double>& b);

struct EntryTimes {
  std::int32_t number = 0;
  std::string label;
  bool baseline = false;  // the entry without a routine: its time is the shuffles alone
  std::vector<Sample> samples;
  // What the routine did over the first sample's sorts, when it was counted.
  std::optional<sortbench::OperationCounts> counts = std::nullopt;
};

// Seconds unless named otherwise; the net times are the sort's alone: where
// every sample has its own baseline, of the differences sample less its own
// baseline (the uncertainty their median absolute deviation); otherwise less
// the baseline entry's median.
struct EntryStatistics {
  std::size_t runs = 0;
  double median_s = 0;
  double min_s = 0;
  double max_s = 0;
  double mad_s = 0;
  double mad_percent = 0;  // of the median
  double cpu_median_s = 0;
  double net_s = 0;
  // The entry's and the baseline's median absolute deviations added in
  // quadrature.
  double net_uncertainty_s = 0;
  double net_min_s = 0;
  double net_max_s = 0;
  double net_cpu_s = 0;       // CPU median less the baseline's CPU median
  double ns_per_element = 0;  // net time per element per sort call
  // Net time over that of the entry with the least positive net time; none
  // for the baseline, or when no entry has a positive one.
  std::optional<double> ratio_to_fastest;
  int groups = 1;
};

// One per entry, in the same order. Each entry has at least one sample; each
// sample is calls_per_sample sorts of element_count elements.
std::vector<EntryStatistics> Summarise(const std::vector<EntryTimes>& entries,
                                       std::int32_t calls_per_sample,
                                       std::int32_t element_count);

}  // namespace report
