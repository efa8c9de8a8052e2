/*
 * Estimates, intervals and tests for times compared either as paired differences or as two
 * independent samples, all meant to be applied to log times. The paired path builds the Walsh
 * averages and exact signed-rank distributions, using the subset-sum table that both SignedRankP
 * and SignedRankInterval share. The two-sample path takes every cross difference and a
 * normal-approximation Mann-Whitney interval. HolmAdjusted corrects each entry's p over every
 * entry. ChangeVerdict then needs both the corrected p and the whole interval to agree before it
 * calls a change.
 */
#include "report/change_statistics.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "report/statistics.hpp"

namespace report {
namespace {

// Each tail of a two-sided 5 % test gets 2.5 %.
constexpr double TWO_SIDED_TAIL = SIGNIFICANCE / 2;
// The 97.5 % point of the standard normal, used by TwoSampleShift's approximate interval.
constexpr double NORMAL_QUANTILE_975 = 1.959963984540054;
constexpr int FEWEST_FOR_INTERVAL = 6;

std::vector<double> WalshAverages(const std::vector<double>& values) {
  std::vector<double> averages;
  // Pairs with i <= j, the diagonal included: 3 values give 6 averages.
  averages.reserve(values.size() * (values.size() + 1) / 2);
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (std::size_t j = i; j < values.size(); ++j) averages.push_back((values[i] + values[j]) / 2);
  }
  return averages;
}

// Twice the midranks of the values' sizes, so that ties stay whole numbers.
std::vector<int> DoubledMidranks(const std::vector<double>& sizes) {
  std::vector<std::size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return sizes[a] < sizes[b]; });
  std::vector<int> ranks(sizes.size());
  for (std::size_t first = 0; first < order.size();) {
    std::size_t last = first;
    while (last + 1 < order.size() && sizes[order[last + 1]] == sizes[order[first]]) ++last;
    // Ranks first+1 .. last+1 shared: twice their mean is their sum's ends.
    const int doubled = static_cast<int>(first + 1 + last + 1);
    for (std::size_t i = first; i <= last; ++i) ranks[order[i]] = doubled;
    first = last + 1;
  }
  return ranks;
}

// P(sum = s) for the sum of a random subset of the given whole numbers, each
// in or out with probability one half.
std::vector<double> SubsetSumDistribution(const std::vector<int>& weights) {
  const int total = std::accumulate(weights.begin(), weights.end(), 0);
  // The sum of all weights is the largest reachable total, so every index s + weight below stays
  // in range.
  std::vector<double> probability(static_cast<std::size_t>(total) + 1, 0.0);
  probability[0] = 1;
  int reach = 0;
  for (const int weight : weights) {
    // Running s downward makes each weight add to totals from before it was seen, so it is counted
    // at most once. Halving keeps every entry a probability over the sign patterns so far.
    for (int s = reach; s >= 0; --s) {
      const double here = probability[static_cast<std::size_t>(s)] / 2;
      probability[static_cast<std::size_t>(s)] = here;
      probability[static_cast<std::size_t>(s + weight)] += here;
    }
    reach += weight;
  }
  return probability;
}

}  // namespace

double HodgesLehmann(const std::vector<double>& values) { return Median(WalshAverages(values)); }

double SignedRankP(const std::vector<double>& differences) {
  std::vector<double> sizes;
  std::vector<bool> positive;
  for (const double d : differences) {
    if (d == 0) continue;
    sizes.push_back(std::fabs(d));
    positive.push_back(d > 0);
  }
  // Zeros are dropped before ranking, so an all-zero set leaves nothing to test.
  if (sizes.empty()) return 1;
  const std::vector<int> ranks = DoubledMidranks(sizes);
  int observed = 0;
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    // observed is the doubled sum of the positive differences' ranks, on the same doubled scale as
    // the distribution built from the doubled ranks.
    if (positive[i]) observed += ranks[i];
  }
  const std::vector<double> probability = SubsetSumDistribution(ranks);
  double at_most = 0;
  double at_least = 0;
  for (std::size_t s = 0; s < probability.size(); ++s) {
    if (static_cast<int>(s) <= observed) at_most += probability[s];
    if (static_cast<int>(s) >= observed) at_least += probability[s];
  }
  // Both tails include the observed sum itself. Twice the smaller tail can pass 1 when observed
  // sits at the centre, hence the cap.
  return std::min(1.0, 2 * std::min(at_most, at_least));
}

std::optional<Interval> SignedRankInterval(const std::vector<double>& differences) {
  const int n = static_cast<int>(differences.size());
  if (n < FEWEST_FOR_INTERVAL) return std::nullopt;
  std::vector<int> ranks(static_cast<std::size_t>(n));
  std::iota(ranks.begin(), ranks.end(), 1);
  // The distribution uses the untied ranks 1..n.
  const std::vector<double> probability = SubsetSumDistribution(ranks);
  // k - 1 is the largest rank sum whose lower tail stays within 2.5 %.
  std::size_t k = 0;
  double tail = 0;
  // For n = 6 there are 64 sign patterns. P(W = 0) = 1/64 fits within 2.5 %, but adding P(W = 1)
  // brings the tail to 2/64 = 3.1 %, which does not. So k = 1, and the interval runs from the
  // smallest to the largest of the 21 averages.
  while (k < probability.size() && tail + probability[k] <= TWO_SIDED_TAIL)
    tail += probability[k++];
  // With 5 values P(W = 0) is already 1/32, so no rank sum fits in the tail.
  if (k == 0) return std::nullopt;
  std::vector<double> averages = WalshAverages(differences);
  std::sort(averages.begin(), averages.end());
  return Interval{averages[k - 1], averages[averages.size() - k]};
}

Shift TwoSampleShift(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> differences;
  differences.reserve(a.size() * b.size());
  for (const double x : a) {
    for (const double y : b) differences.push_back(x - y);
  }
  std::sort(differences.begin(), differences.end());
  Shift shift;
  shift.estimate = Median(differences);
  const double n_a = static_cast<double>(a.size());
  const double n_b = static_cast<double>(b.size());
  // k is the normal approximation of the Mann-Whitney critical count. For 10 and 10 samples, 50 -
  // 1.96 * sqrt(175) gives 24.07, so the interval runs from the 24th smallest to the 24th largest
  // of the 100 differences. For 3 and 3 samples, k floors to 0 and no interval is set.
  const double k =
      std::floor(n_a * n_b / 2 - NORMAL_QUANTILE_975 * std::sqrt(n_a * n_b * (n_a + n_b + 1) / 12));
  if (k >= 1) {
    const std::size_t index = static_cast<std::size_t>(k);
    shift.interval = Interval{differences[index - 1], differences[differences.size() - index]};
  }
  return shift;
}

std::vector<double> HolmAdjusted(const std::vector<double>& p) {
  std::vector<std::size_t> order(p.size());
  std::iota(order.begin(), order.end(), 0);
  // The stable sort leaves equal p in their given order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return p[a] < p[b]; });
  std::vector<double> adjusted(p.size());
  double highest = 0;
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const double tests_left = static_cast<double>(p.size() - rank);
    // Each p is scaled by the tests still left, then raised to the highest so far, so the adjusted
    // values never fall as p rises.
    highest = std::max(highest, std::min(1.0, tests_left * p[order[rank]]));
    adjusted[order[rank]] = highest;
  }
  return adjusted;
}

const char* VerdictWords(Verdict verdict) {
  switch (verdict) {
    case Verdict::FASTER:
      return "faster";
    case Verdict::SLOWER:
      return "slower";
    case Verdict::NOT_COMPARABLE:
      return "not comparable";
    case Verdict::NO_CLEAR_CHANGE:
      break;
  }
  // NO_CLEAR_CHANGE and any value outside the enumeration both end here.
  return "no clear change";
}

// expm1 keeps small changes exact: a log ratio of 0.0198 gives +2.0 %.
double PercentOfLogRatio(double log_ratio) { return 100 * std::expm1(log_ratio); }

Verdict ChangeVerdict(const std::optional<Interval>& log_interval, double adjusted_p,
                      double threshold_percent) {
  // The negated comparison also sends a NaN p to no clear change.
  if (!log_interval || !(adjusted_p < SIGNIFICANCE)) return Verdict::NO_CLEAR_CHANGE;
  // The interval's nearer end must pass the threshold: with threshold 2, an interval of -5 % .. -3
  // % is faster, while -5 % .. -1 % is no clear change.
  if (PercentOfLogRatio(log_interval->high) < -threshold_percent) return Verdict::FASTER;
  if (PercentOfLogRatio(log_interval->low) > threshold_percent) return Verdict::SLOWER;
  return Verdict::NO_CLEAR_CHANGE;
}

}  // namespace report
