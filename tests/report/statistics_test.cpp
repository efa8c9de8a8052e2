// The figures of the reports on small sample sets worked out by hand.
#include "report/statistics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace report {
namespace {

TEST(Median, MiddleValueOrMeanOfTheTwoMiddleOnes) {
  EXPECT_DOUBLE_EQ(Median({5}), 5);
  EXPECT_DOUBLE_EQ(Median({3, 1, 2}), 2);
  EXPECT_DOUBLE_EQ(Median({4, 1, 3, 2}), 2.5);
  EXPECT_DOUBLE_EQ(Median({7, 7, 1, 7}), 7);
}

TEST(MedianAbsoluteDeviation, HalfTheValuesLieWithinIt) {
  EXPECT_DOUBLE_EQ(MedianAbsoluteDeviation({5}), 0);
  // Median 3; distances 2 1 0 1 97: the outlier does not move it.
  EXPECT_DOUBLE_EQ(MedianAbsoluteDeviation({1, 2, 3, 4, 100}), 1);
  // Median 3; distances 2 1 1 4, whose median is 1.5.
  EXPECT_DOUBLE_EQ(MedianAbsoluteDeviation({1, 2, 4, 7}), 1.5);
  // Ties: three of four equal to the median.
  EXPECT_DOUBLE_EQ(MedianAbsoluteDeviation({2, 2, 5, 2}), 0);
}

TEST(SeparateGroups, CountsBandsWithAClearGapBetweenThem) {
  struct Case {
    const char* name;
    std::vector<double> values;
    int groups;
  };
  const Case cases[] = {
      {"evenly spread", {10, 10.1, 10.2, 10.3, 10.4, 10.5, 10.6, 10.7, 10.8, 10.9}, 1},
      {"two bands", {10, 10.1, 10.2, 10.3, 10.4, 15, 15.1, 15.2, 15.3, 15.4}, 2},
      {"two bands, shuffled", {15.2, 10, 15, 10.3, 15.1, 10.1, 15.4, 10.2, 15.3, 10.4}, 2},
      {"three bands", {1, 1, 1.01, 2, 2, 2.01, 3, 3, 3.01}, 3},
      {"one outlier is no group", {10, 10.1, 10.2, 10.3, 10.4, 10.5, 10.6, 10.7, 10.8, 20}, 1},
      {"two outliers of ten are", {10, 10.1, 10.2, 10.3, 10.4, 10.5, 10.6, 10.7, 20, 20}, 2},
      // 5 % of the median is the least gap that counts.
      {"a gap below 5 %", {10, 10, 10, 10.4, 10.4, 10.4}, 1},
      {"a gap above 5 %", {10, 10, 10, 10.6, 10.6, 10.6}, 2},
      // The gap must be wider than three times the spread next to it.
      {"a gap of twice the spacing", {10, 11, 12, 13, 15, 16, 17, 18}, 1},
      {"a gap of four times the spacing", {10, 10.5, 11, 11.5, 13.5, 14, 14.5, 15}, 2},
      {"all equal", {5, 5, 5, 5}, 1},
      {"too few to part", {1, 9, 9}, 1},
      {"two and two", {1, 1, 9, 9}, 2},
      // Exactly three times: 1.5 against the quartiles 10.75 and 11.25.
      {"a gap of exactly three times the spread", {10, 10.5, 11, 11.5, 13, 13.5, 14, 14.5}, 1},
      // The gap against the wider of the two sides, whichever side that is.
      {"a tight side below, a wide one above", {10, 10, 10, 10, 10, 12, 13, 14, 15, 16}, 1},
      {"a wide side below, a tight one above", {4, 5, 6, 7, 8, 10, 10, 10, 10, 10}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(SeparateGroups(c.values), c.groups) << c.name;

  // A tenth of 25 rounds up to 3: two outliers are no group, three are.
  std::vector<double> values;
  for (int i = 0; i < 23; ++i) values.push_back(10 + 0.01 * i);
  values.insert(values.end(), {20, 20});
  EXPECT_EQ(SeparateGroups(values), 1) << "2 of 25";
  values.erase(values.begin());
  values.push_back(20);
  EXPECT_EQ(SeparateGroups(values), 2) << "3 of 25";
}

TEST(MannWhitneyU, TwoSidedNormalApproximationWithTieAndContinuityCorrections) {
  // Ranks of a: 1 2 3, so U = 0; mean 4.5, variance 9/12 * 7 = 5.25;
  // z = (4.5 - 0.5) / sqrt(5.25) = 1.745743, p = erfc(z / sqrt 2).
  const RankTest apart = MannWhitneyU({1, 2, 3}, {4, 5, 6});
  EXPECT_DOUBLE_EQ(apart.u, 0);
  EXPECT_NEAR(apart.z, -1.7457431, 1e-6);
  EXPECT_NEAR(apart.p, 0.0808556, 1e-6);
  const RankTest other_way = MannWhitneyU({4, 5, 6}, {1, 2, 3});
  EXPECT_DOUBLE_EQ(other_way.u, 9);
  EXPECT_NEAR(other_way.p, apart.p, 1e-12);

  // Three tied 2s share rank 3: a's ranks 1 3 3, U = 1. Ties: 3^3 - 3 = 24,
  // variance 9/12 * (7 - 24/30) = 4.65; z = (3.5 - 0.5) / sqrt(4.65).
  const RankTest tied = MannWhitneyU({1, 2, 2}, {2, 3, 4});
  EXPECT_DOUBLE_EQ(tied.u, 1);
  EXPECT_NEAR(tied.z, -1.3912167, 1e-6);
  EXPECT_NEAR(tied.p, 0.1641597, 1e-6);

  // Five apart from five: U = 0, variance 25 * 11 / 12, p = 0.0121858.
  EXPECT_NEAR(MannWhitneyU({1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}).p, 0.0121858, 1e-6);

  EXPECT_DOUBLE_EQ(MannWhitneyU({3, 3}, {3, 3, 3}).p, 1) << "nothing tells equal values apart";
  EXPECT_DOUBLE_EQ(MannWhitneyU({1, 3}, {2}).p, 1) << "U at its mean";
}

TEST(Summarise, NetTimesAreLessTheBaselinesMedian) {
  const std::vector<EntryTimes> entries = {
      {1, "A", false, {{0.010, 0.009}, {0.012, 0.010}, {0.011, 0.011}}},
      {2, "Baseline", true, {{0.002, 0.002}, {0.002, 0.002}, {0.003, 0.002}}},
      {3, "C", false, {{0.004, 0.003}, {0.005, 0.004}}},
  };
  const std::vector<EntryStatistics> all = Summarise(entries, 500, 460);
  ASSERT_EQ(all.size(), 3u);
  const EntryStatistics& a = all[0];
  EXPECT_EQ(a.runs, 3u);
  EXPECT_NEAR(a.median_s, 0.011, 1e-15);
  EXPECT_NEAR(a.min_s, 0.010, 1e-15);
  EXPECT_NEAR(a.max_s, 0.012, 1e-15);
  EXPECT_NEAR(a.mad_s, 0.001, 1e-15);
  EXPECT_NEAR(a.mad_percent, 100.0 / 11, 1e-9);
  EXPECT_NEAR(a.cpu_median_s, 0.010, 1e-15);
  EXPECT_NEAR(a.net_s, 0.009, 1e-15);
  EXPECT_NEAR(a.net_uncertainty_s, 0.001, 1e-15);  // the baseline's MAD is 0
  EXPECT_NEAR(a.net_min_s, 0.008, 1e-15);
  EXPECT_NEAR(a.net_max_s, 0.010, 1e-15);
  EXPECT_NEAR(a.net_cpu_s, 0.008, 1e-15);
  EXPECT_NEAR(a.ns_per_element, 0.009 / (500 * 460) * 1e9, 1e-9);  // 39.13 ns
  ASSERT_TRUE(a.ratio_to_fastest.has_value());
  EXPECT_NEAR(*a.ratio_to_fastest, 3.6, 1e-12);

  const EntryStatistics& baseline = all[1];
  EXPECT_DOUBLE_EQ(baseline.net_s, 0);
  EXPECT_FALSE(baseline.ratio_to_fastest.has_value());
  EXPECT_NEAR(baseline.net_max_s, 0.001, 1e-15);

  const EntryStatistics& c = all[2];
  EXPECT_NEAR(c.median_s, 0.0045, 1e-15);
  EXPECT_NEAR(c.mad_s, 0.0005, 1e-15);
  EXPECT_NEAR(c.net_s, 0.0025, 1e-15);
  EXPECT_NEAR(*c.ratio_to_fastest, 1, 1e-12);
  EXPECT_EQ(c.groups, 1);
}

TEST(Summarise, UncertaintiesAddInQuadratureAndNoRatioWithoutAPositiveNetTime) {
  const std::vector<EntryTimes> entries = {
      {1, "slow", false, {{0.010, 0}, {0.013, 0}, {0.014, 0}}},  // MAD 0.001
      {2, "baseline", true, {{0.020, 0}, {0.0196, 0}, {0.0205, 0}}},  // MAD 0.0004
  };
  const std::vector<EntryStatistics> all = Summarise(entries, 500, 460);
  // Median 0.013 less 0.020; MADs 0.001 and 0.0004.
  EXPECT_NEAR(all[0].net_s, -0.007, 1e-15);
  EXPECT_NEAR(all[0].net_uncertainty_s, std::hypot(0.001, 0.0004), 1e-15);
  EXPECT_FALSE(all[0].ratio_to_fastest.has_value());
}

TEST(Summarise, ANetTimeAHairBelowZeroHasNoRatioAndMakesNoneNegative) {
  const double baseline = 0.002;
  const std::vector<EntryTimes> entries = {
      {1, "slow", false, {{0.006, 0}}},
      {2, "as fast as the shuffles", false, {{std::nextafter(baseline, 0.0), 0}}},
      {3, "fast", false, {{0.003, 0}}},
      {12, "baseline", true, {{baseline, 0}}},
  };
  const std::vector<EntryStatistics> all = Summarise(entries, 500, 460);
  ASSERT_LT(all[1].net_s, 0);
  EXPECT_GT(all[1].net_s, -1e-15);
  EXPECT_FALSE(all[1].ratio_to_fastest.has_value());
  ASSERT_TRUE(all[0].ratio_to_fastest && all[2].ratio_to_fastest);
  EXPECT_NEAR(*all[0].ratio_to_fastest, 4, 1e-9) << "against the least positive net time";
  EXPECT_DOUBLE_EQ(*all[2].ratio_to_fastest, 1);
}

}  // namespace
}  // namespace report
