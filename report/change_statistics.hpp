#pragma once
// How much one program's times differ from another's, and whether the
// difference is real: estimates with 95 % intervals and rank tests, on log
// ratios so that a change is a factor whatever the entry's size. Pure
// functions; the verdict takes a change only when the test, corrected over
// every entry compared, and the interval beyond the noise threshold agree.
#include <cstddef>
#include <optional>
#include <vector>

namespace report {

inline constexpr double SIGNIFICANCE = 0.05;

struct Interval {
  double low = 0;
  double high = 0;
};

// The median of the Walsh averages (x_i + x_j) / 2 over i <= j: the
// Hodges-Lehmann estimate of the centre of a symmetric set of paired
// differences. values must not be empty.
double HodgesLehmann(const std::vector<double>& values);

// Wilcoxon's signed-rank test of whether paired differences centre on zero:
// two-sided and exact, from the distribution of the rank sum over every sign
// pattern, with midranks for ties and zeros left out. p is 1 when every
// difference is zero.
double SignedRankP(const std::vector<double>& differences);

// The exact signed-rank 95 % interval of the centre: from the k-th smallest
// to the k-th largest Walsh average, k the largest with P(W <= k - 1) at most
// 2.5 %. None with fewer than 6 values, which no such interval can cover.
std::optional<Interval> SignedRankInterval(const std::vector<double>& differences);

// The Hodges-Lehmann shift of a against b (the median of every a_i - b_j),
// and its 95 % interval from the Mann-Whitney distribution (its normal
// approximation): none when the samples are too few for one.
struct Shift {
  double estimate = 0;
  std::optional<Interval> interval;
};
Shift TwoSampleShift(const std::vector<double>& a, const std::vector<double>& b);

// Holm-Bonferroni: each p multiplied by the number of the tests not yet
// passed, in rising order, never below an earlier one's, at most 1. In the
// order given.
std::vector<double> HolmAdjusted(const std::vector<double>& p);

enum class Verdict { FASTER, SLOWER, NO_CLEAR_CHANGE, NOT_COMPARABLE };

const char* VerdictWords(Verdict verdict);

// A change in percent, from a log ratio.
double PercentOfLogRatio(double log_ratio);

// Faster or slower only when the corrected p is below SIGNIFICANCE and the
// whole interval lies beyond threshold_percent on that side.
Verdict ChangeVerdict(const std::optional<Interval>& log_interval, double adjusted_p,
                      double threshold_percent);

}  // namespace report
