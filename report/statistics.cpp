/*
 * Computes statistics of an entry's timing samples: median, minimum, maximum, median absolute
 * deviation, processor-time median and a count of separate clusters, then net figures against a
 * baseline and ratios to the fastest. Summarise makes three passes over the entries: the first
 * fills the raw figures and keeps the baseline entry's, the second subtracts them or uses each
 * sample's own baseline, and the third divides by the fastest positive net time. MannWhitneyU
 * separately compares two sets of samples by rank with a normal approximation.
 */
#include "report/statistics.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>

namespace report {
namespace {

constexpr double MIN_GAP_OF_MEDIAN = 0.05;
constexpr double MIN_GAP_OF_SPREAD = 3;
constexpr std::size_t MIN_GROUP = 2;
constexpr std::size_t MIN_NEIGHBOURS = 3;
constexpr std::size_t GROUP_SHARE_DIVISOR = 10;  // a group holds a tenth of the values

double MedianOfSorted(std::span<const double> sorted) {
  const std::size_t n = sorted.size();
  // Example: sorted {1, 2, 4, 9} has an even count, so the result is (2 + 4) / 2 = 3.
  return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

// Linear interpolation between the order statistics (the common "type 7").
double QuantileOfSorted(std::span<const double> sorted, double p) {
  // With 5 values and p = 0.25, h = 1, so the result is exactly sorted[1]; with 4 values, h = 0.75
  // gives sorted[0] + 0.75 * (sorted[1] - sorted[0]). At p = 1, below is the last index and the
  // last value is returned without reading past it.
  const double h = static_cast<double>(sorted.size() - 1) * p;
  const auto below = static_cast<std::size_t>(std::floor(h));
  if (below + 1 >= sorted.size()) return sorted.back();
  return sorted[below] + (h - static_cast<double>(below)) * (sorted[below + 1] - sorted[below]);
}

double InterquartileRange(std::span<const double> sorted) {
  return QuantileOfSorted(sorted, 0.75) - QuantileOfSorted(sorted, 0.25);
}

std::vector<double> WallTimes(const std::vector<Sample>& samples) {
  std::vector<double> values;
  values.reserve(samples.size());
  for (const Sample& s : samples) values.push_back(s.wall_s);
  return values;
}

struct NetTimes {
  std::vector<double> wall;
  std::vector<double> cpu;
};

// Each sample less its own baseline; none unless every sample has one.
std::optional<NetTimes> OwnBaselineNet(const std::vector<Sample>& samples) {
  NetTimes net;
  for (const Sample& sample : samples) {
    // One sample without a baseline drops the own-baseline figures for the whole entry, so net
    // times never mix two sources.
    if (!sample.own_baseline) return std::nullopt;
    net.wall.push_back(sample.wall_s - sample.own_baseline->wall_s);
    net.cpu.push_back(sample.cpu_s - sample.own_baseline->cpu_s);
  }
  if (net.wall.empty()) return std::nullopt;
  return net;
}

std::vector<double> CpuTimes(const std::vector<Sample>& samples) {
  std::vector<double> values;
  values.reserve(samples.size());
  for (const Sample& s : samples) values.push_back(s.cpu_s);
  return values;
}

}  // namespace

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return MedianOfSorted(values);
}

double MedianAbsoluteDeviation(const std::vector<double>& values) {
  const double centre = Median(values);
  std::vector<double> distances;
  distances.reserve(values.size());
  for (const double v : values) distances.push_back(std::fabs(v - centre));
  return Median(std::move(distances));
}

int SeparateGroups(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // A group needs a tenth of the values rounded up, never fewer than two: 25 values give min_group
  // 3 and neighbours 3.
  const std::size_t min_group =
      std::max(MIN_GROUP, (n + GROUP_SHARE_DIVISOR - 1) / GROUP_SHARE_DIVISOR);
  const std::size_t neighbours = std::max(MIN_NEIGHBOURS, min_group);
  // A gap of zero never parts anything, even when the median is zero.
  const double min_gap = std::max(MIN_GAP_OF_MEDIAN * std::fabs(MedianOfSorted(values)),
                                  std::numeric_limits<double>::min());
  const std::span<const double> sorted(values);
  int groups = 1;
  std::size_t group_start = 0;
  // left: the number of values below the gap.
  for (std::size_t left = min_group; left + min_group <= n; ++left) {
    const double gap = sorted[left] - sorted[left - 1];
    // A gap counts only if it is at least 5% of the median and the group since the last cut
    // already holds min_group values.
    if (gap < min_gap || left - group_start < min_group) continue;
    // The spread of the values nearest the gap on either side: that of one
    // group each, however many groups lie further out.
    const std::size_t below = std::min(neighbours, left);
    const std::size_t above = std::min(neighbours, n - left);
    const double spread = std::max(InterquartileRange(sorted.subspan(left - below, below)),
                                   InterquartileRange(sorted.subspan(left, above)));
    // The gap must exceed three times the larger interquartile range of its neighbours; a tight
    // cluster with spread 0 parts at any gap that passed min_gap.
    if (gap <= MIN_GAP_OF_SPREAD * spread) continue;
    ++groups;
    group_start = left;
  }
  return groups;
}

RankTest MannWhitneyU(const std::vector<double>& a, const std::vector<double>& b) {
  RankTest test;
  if (a.empty() || b.empty()) return test;
  struct Value {
    double value;
    bool from_a;
  };
  std::vector<Value> all;
  all.reserve(a.size() + b.size());
  for (const double v : a) all.push_back({v, true});
  for (const double v : b) all.push_back({v, false});
  // Sorting by value alone may put ties in any order, which cannot change the result because tied
  // values all get the same mean rank.
  std::sort(all.begin(), all.end(), [](const Value& x, const Value& y) { return x.value < y.value; });

  // Tied values share the mean of their ranks.
  const double n = static_cast<double>(all.size());
  double rank_sum_a = 0;
  double tie_term = 0;  // the sum of t^3 - t over the groups of t tied values
  for (std::size_t first = 0; first < all.size();) {
    std::size_t last = first;
    while (last + 1 < all.size() && all[last + 1].value == all[first].value) ++last;
    // Positions are 0-based and ranks 1-based: positions 2 to 4 tied give ranks 3 to 5, and the
    // mean is (2 + 4 + 2) / 2 = 4.
    const double mean_rank = (static_cast<double>(first + last) + 2) / 2;
    for (std::size_t i = first; i <= last; ++i) {
      if (all[i].from_a) rank_sum_a += mean_rank;
    }
    const double t = static_cast<double>(last - first + 1);
    tie_term += t * t * t - t;
    first = last + 1;
  }
  const double n_a = static_cast<double>(a.size());
  const double n_b = static_cast<double>(b.size());
  // U counts the (a, b) pairs in which the value from a is larger, with each tie counting one
  // half.
  test.u = rank_sum_a - n_a * (n_a + 1) / 2;
  const double mean = n_a * n_b / 2;
  // Ties shrink the variance; when all n values are tied, tie_term is n^3 - n and the bracket
  // becomes (n + 1) - (n + 1) = 0.
  const double variance = n_a * n_b / 12 * ((n + 1) - tie_term / (n * (n - 1)));
  if (!(variance > 0)) return test;  // every value the same: nothing tells them apart
  // Subtracting 0.5 is a continuity correction, floored at zero; p is two-sided, erfc(|z| /
  // sqrt(2)).
  const double distance = std::max(std::fabs(test.u - mean) - 0.5, 0.0);
  test.z = std::copysign(distance / std::sqrt(variance), test.u - mean);
  test.p = std::min(1.0, std::erfc(distance / std::sqrt(variance) / std::sqrt(2.0)));
  return test;
}

std::vector<EntryStatistics> Summarise(const std::vector<EntryTimes>& entries,
                                       std::int32_t calls_per_sample,
                                       std::int32_t element_count) {
  std::vector<EntryStatistics> all(entries.size());
  // These stay 0 when no entry is a baseline, so the net figures equal the raw ones; with several
  // baselines the last one wins.
  double baseline_median = 0;
  double baseline_mad = 0;
  double baseline_cpu = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::vector<double> wall = WallTimes(entries[i].samples);
    EntryStatistics& s = all[i];
    s.runs = wall.size();
    s.median_s = Median(wall);
    const auto [min, max] = std::minmax_element(wall.begin(), wall.end());
    s.min_s = *min;
    s.max_s = *max;
    s.mad_s = MedianAbsoluteDeviation(wall);
    s.mad_percent = s.median_s > 0 ? 100 * s.mad_s / s.median_s : 0;
    s.cpu_median_s = Median(CpuTimes(entries[i].samples));
    s.groups = SeparateGroups(wall);
    if (entries[i].baseline) {
      baseline_median = s.median_s;
      baseline_mad = s.mad_s;
      baseline_cpu = s.cpu_median_s;
    }
  }
  const double elements_sorted = static_cast<double>(calls_per_sample) * element_count;
  std::optional<double> fastest;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EntryStatistics& s = all[i];
    s.net_s = s.median_s - baseline_median;
    // The uncertainties of two independent medians add in quadrature: MADs of 3 and 4 give 5.
    s.net_uncertainty_s = std::hypot(s.mad_s, baseline_mad);
    s.net_min_s = s.min_s - baseline_median;
    s.net_max_s = s.max_s - baseline_median;
    s.net_cpu_s = s.cpu_median_s - baseline_cpu;
    if (entries[i].baseline) {
      s.net_s = s.net_uncertainty_s = 0;
      s.net_cpu_s = 0;
      continue;
    }
    // Per-sample baselines take precedence over the shared one, and the net spread is then the MAD
    // of the differences.
    if (const std::optional<NetTimes> own = OwnBaselineNet(entries[i].samples)) {
      s.net_s = Median(own->wall);
      s.net_uncertainty_s = MedianAbsoluteDeviation(own->wall);
      const auto [min, max] = std::minmax_element(own->wall.begin(), own->wall.end());
      s.net_min_s = *min;
      s.net_max_s = *max;
      s.net_cpu_s = Median(own->cpu);
    }
    s.ns_per_element = elements_sorted > 0 ? s.net_s / elements_sorted * 1e9 : 0;
    // Only positive net times can be the fastest, so an entry at or below its baseline gets no
    // ratio.
    if (s.net_s > 0 && (!fastest || s.net_s < *fastest)) fastest = s.net_s;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].baseline && fastest && all[i].net_s > 0) {
      all[i].ratio_to_fastest = all[i].net_s / *fastest;
    }
  }
  return all;
}

}  // namespace report
