// The estimates, intervals and tests behind a comparison's verdicts, on small
// sets worked by hand (and by enumerating every sign pattern).
#include "report/change_statistics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace report {
namespace {

const std::vector<double> SIX = {-1, 2, 3, 5, 8, 13};
const std::vector<double> TEN = {0.5, -0.2, 0.3, 0.3, 1.1, 0.9, -0.4, 0.7, 0.6, 0.2};

TEST(SignedRank, EstimateTestAndIntervalOnWorkedSets) {
  // SIX: 21 Walsh averages, the 11th is 5. Only -1 is negative, with rank 1:
  // W- = 1, and 2 of the 64 sign patterns reach it on each side.
  EXPECT_DOUBLE_EQ(HodgesLehmann(SIX), 5);
  EXPECT_DOUBLE_EQ(SignedRankP(SIX), 4.0 / 64);
  // Six values: only the widest interval, from the least to the greatest
  // average (P(W = 0) = 1/64 is within 2.5 %, P(W <= 1) = 2/64 is not).
  const std::optional<Interval> six = SignedRankInterval(SIX);
  ASSERT_TRUE(six);
  EXPECT_DOUBLE_EQ(six->low, -1);
  EXPECT_DOUBLE_EQ(six->high, 13);

  // TEN, with a tie (0.3, 0.3, midranks): W- = 1.5 + 4 = 5.5, p = 32/1024.
  // Ten values: the 9th to the 47th of 55 averages (the table's critical 8).
  EXPECT_NEAR(HodgesLehmann(TEN), 0.4, 1e-12);
  EXPECT_NEAR(SignedRankP(TEN), 0.03125, 1e-12);
  const std::optional<Interval> ten = SignedRankInterval(TEN);
  ASSERT_TRUE(ten);
  EXPECT_NEAR(ten->low, 0.05, 1e-12);
  EXPECT_NEAR(ten->high, 0.70, 1e-12);
}

TEST(SignedRank, ZerosTiesAndTooFewValues) {
  // The zero is left out; the rest balance: p = 44/64 over 5 values.
  EXPECT_NEAR(SignedRankP({1, -1, 2, -2, 0, 3}), 0.6875, 1e-12);
  EXPECT_DOUBLE_EQ(SignedRankP({0, 0, 0}), 1);
  // All alike and positive: the most extreme pattern of ten, 2/1024.
  EXPECT_NEAR(SignedRankP(std::vector<double>(10, 0.01)), 2.0 / 1024, 1e-15);
  EXPECT_FALSE(SignedRankInterval({1, 2, 3, 4, 5}));
  EXPECT_TRUE(SignedRankInterval({1, 2, 3, 4, 5, 6}));
}

TEST(TwoSampleShift, MedianOfDifferencesAndItsInterval) {
  // 25 differences a_i - b_j; five each: the 3rd to the 23rd (U's critical 2).
  const Shift shift = TwoSampleShift({1, 2, 3, 4, 5}, {2.5, 6, 7, 8, 9});
  EXPECT_DOUBLE_EQ(shift.estimate, -4);
  ASSERT_TRUE(shift.interval);
  EXPECT_DOUBLE_EQ(shift.interval->low, -7);
  EXPECT_DOUBLE_EQ(shift.interval->high, 0.5);
  EXPECT_FALSE(TwoSampleShift({1, 2}, {3, 4}).interval) << "two and two can give no interval";
}

TEST(Holm, EachPTimesTheTestsLeftNeverFalling) {
  // Rising: 0.005 x 4, 0.01 x 3, 0.03 x 2 = 0.06, then 0.04 x 1 held at 0.06.
  const std::vector<double> adjusted = HolmAdjusted({0.01, 0.04, 0.03, 0.005});
  ASSERT_EQ(adjusted.size(), 4u);
  EXPECT_NEAR(adjusted[0], 0.03, 1e-15);
  EXPECT_NEAR(adjusted[1], 0.06, 1e-15);
  EXPECT_NEAR(adjusted[2], 0.06, 1e-15);
  EXPECT_NEAR(adjusted[3], 0.02, 1e-15);
  EXPECT_EQ(HolmAdjusted({0.5, 0.9}), (std::vector<double>{1, 1}));
}

TEST(ChangeVerdict, NeedsTheTestAndTheIntervalBeyondTheThreshold) {
  const auto log_of = [](double percent) { return std::log1p(percent / 100); };
  struct Case {
    double low_percent, high_percent, adjusted_p;
    Verdict verdict;
  };
  const Case cases[] = {
      {5, 9, 0.01, Verdict::SLOWER},
      {-9, -5, 0.01, Verdict::FASTER},
      {1, 9, 0.01, Verdict::NO_CLEAR_CHANGE},  // reaches into the threshold
      {-9, -1.9, 0.01, Verdict::NO_CLEAR_CHANGE},
      {5, 9, 0.05, Verdict::NO_CLEAR_CHANGE},  // the corrected test fails
      {-3, 4, 0.5, Verdict::NO_CLEAR_CHANGE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        ChangeVerdict(Interval{log_of(c.low_percent), log_of(c.high_percent)}, c.adjusted_p, 2),
        c.verdict)
        << c.low_percent << " .. " << c.high_percent << " %, p " << c.adjusted_p;
  }
  EXPECT_EQ(ChangeVerdict(std::nullopt, 0.001, 2), Verdict::NO_CLEAR_CHANGE);
  EXPECT_NEAR(PercentOfLogRatio(std::log(1.1)), 10, 1e-12);
}

}  // namespace
}  // namespace report
