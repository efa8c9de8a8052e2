// The fit on points of known law, and the verdicts a growth report draws from it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "report/complexity_fit.hpp"
#include "report/growth_report.hpp"

namespace report {
namespace {

// A fixed pattern of relative errors within +-3 %, so that a run is repeatable.
constexpr double NOISE[] = {0.03, -0.02, 0.01, -0.03, 0.025, -0.01, 0.0, 0.02, -0.025, 0.015};

// Builds 13 samples, n = 16, 32, … 65536, each worth coefficient * LawValue(law, n). When noisy,
// each value is scaled by 1 plus a NOISE entry picked by the point's index k. The pattern repeats
// every 10 points, so n = 16384 (k = 10) takes NOISE[0] again.
std::vector<GrowthSample> Points(Law law, double coefficient, bool noisy) {
  std::vector<GrowthSample> points;
  std::size_t k = 0;
  for (double n = 16; n <= 65536; n *= 2, ++k) {
    const double noise = noisy ? NOISE[k % std::size(NOISE)] : 0;
    points.push_back({n, coefficient * LawValue(law, n) * (1 + noise)});
  }
  return points;
}

struct LawCase {
  Law law;
  double coefficient;
  bool noisy;
};

class FitsItsOwnLaw : public ::testing::TestWithParam<LawCase> {};

TEST_P(FitsItsOwnLaw, BestCandidateAndCoefficientWithinOnePercent) {
  const LawCase c = GetParam();
  const std::optional<ComplexityFit> fit = FitComplexity(Points(c.law, c.coefficient, c.noisy));
  ASSERT_TRUE(fit);
  EXPECT_EQ(fit->best.law, c.law) << LawName(fit->best.law);
  // The tolerance is relative: for 4.48 the coefficient may be off by up to 0.0448.
  EXPECT_NEAR(fit->best.coefficient, c.coefficient, 0.01 * c.coefficient);
  if (!c.noisy) {
    // Without noise the points lie exactly on the law, so only rounding is left in rms_percent.
    EXPECT_LT(fit->best.rms_percent, 1e-9);
  }
  // Every other law fits clearly worse.
  for (const LawFit& other : fit->candidates) {
    // The best law also appears among the candidates, so it is skipped here.
    if (other.law != c.law) {
      // The margin is in percentage points: with a best of 1.2 %, every other law must exceed 6.2
      // %.
      EXPECT_GT(other.rms_percent, fit->best.rms_percent + 5) << LawName(other.law);
    }
  }
}

// The last case's values run from about 1.3e-7 at n = 16 to about 2.1 at 65536. It checks that the
// fit holds for such small values.
INSTANTIATE_TEST_SUITE_P(Laws, FitsItsOwnLaw,
                         ::testing::Values(LawCase{Law::QUADRATIC, 0.2, false},
                                           LawCase{Law::N_LOG_N, 4.48, true},
                                           LawCase{Law::LINEAR, 3.0, true},
                                           LawCase{Law::N_ONE_AND_HALF, 1.7, true},
                                           LawCase{Law::QUADRATIC, 0.5e-9, true}));

TEST(FitComplexity, NothingToTellLawsApart) {
  // Expects no fit from no samples, from one sample, and from samples that are all zero.
  EXPECT_FALSE(FitComplexity(std::vector<GrowthSample>{}));
  EXPECT_FALSE(FitComplexity(std::vector<GrowthSample>{{1024, 5.0}}));
  EXPECT_FALSE(FitComplexity(std::vector<GrowthSample>{{16, 0}, {32, 0}, {64, 0}}));
}

TEST(LogLogExponent, PurePowerLaw) {
  std::vector<GrowthSample> points;
  for (double n = 16; n <= 65536; n *= 2) points.push_back({n, 3e-9 * std::pow(n, 1.37)});
  const std::optional<double> exponent = LogLogExponent(points);
  ASSERT_TRUE(exponent);
  // The slope ignores the 3e-9 scale, so it matches the power to 1e-9.
  EXPECT_NEAR(*exponent, 1.37, 1e-9);
}

TEST(LogLogExponent, OnlyTheLargestSizesCount) {
  // Flat at first (a fixed cost per call), then n^2: the slope is the tail's.
  std::vector<GrowthSample> points;
  // Nine sizes, 16 to 4096. From 512 on the values follow 1e-9 * n^2, and the four sizes 512 to
  // 4096 are exactly the last four. At 512 the value is about 2.6e-4 against the flat 1e-3, so
  // including 256 would bend the slope.
  for (double n = 16; n <= 4096; n *= 2) points.push_back({n, n < 512 ? 1e-3 : 1e-9 * n * n});
  const std::optional<double> exponent = LogLogExponent(points, 4);
  ASSERT_TRUE(exponent);
  EXPECT_NEAR(*exponent, 2.0, 1e-9);
  EXPECT_FALSE(LogLogExponent(std::vector<GrowthSample>{{64, 1.0}}));
  // A lone point has no slope, and a zero value has no logarithm. Either way there is no exponent.
  EXPECT_FALSE(LogLogExponent(std::vector<GrowthSample>{{64, 1.0}, {128, 0.0}}));
}

// Builds routine 7, "Quick Sort", at 11 sizes from 16 to 16384. Times follow 2e-9 * times_law.
// When counted, 1.5 * counts_law operations are spread over the first three count fields and the
// fourth is left zero.
RoutineGrowth Routine(Law counts_law, Law times_law, bool counted) {
  RoutineGrowth routine;
  routine.number = 7;
  routine.label = "Quick Sort";
  for (std::int32_t n = 16; n <= 16384; n *= 2) {
    GrowthPoint point;
    point.n = n;
    point.median_s = 2e-9 * LawValue(times_law, n);
    if (counted) {
      const auto operations = static_cast<std::int64_t>(std::llround(1.5 * LawValue(counts_law, n)));
      // The third part takes the remainder, so the parts always sum to operations: 10 splits as 5,
      // 2, 3, 0.
      point.counts = {operations / 2, operations / 4, operations - operations / 2 - operations / 4, 0};
    }
    routine.points.push_back(point);
  }
  return routine;
}

TEST(FitRoutine, CountsAndTimesFittedApartAndTheirDisagreementMarked) {
  const RoutineFits same = FitRoutine(Routine(Law::N_LOG_N, Law::N_LOG_N, true));
  ASSERT_TRUE(same.counts && same.times);
  EXPECT_EQ(same.counts->best.law, Law::N_LOG_N);
  EXPECT_NEAR(same.counts->best.coefficient, 1.5, 0.015);
  EXPECT_FALSE(same.laws_differ);

  const RoutineFits differ = FitRoutine(Routine(Law::N_LOG_N, Law::QUADRATIC, true));
  EXPECT_TRUE(differ.laws_differ);
  // With counts at n log n and times at n^2, the exponent of 2 follows the times.
  EXPECT_NEAR(*differ.exponent, 2.0, 1e-9);
}

TEST(FitRoutine, NoCountsNoFitFromCounts) {
  const RoutineFits fits = FitRoutine(Routine(Law::LINEAR, Law::QUADRATIC, false));
  EXPECT_FALSE(fits.counts);
  EXPECT_TRUE(fits.times);
  // With no counts fit there is nothing to disagree with the times, so laws_differ stays false.
  EXPECT_FALSE(fits.laws_differ);

  GrowthReport run;
  run.input = "random";
  run.sizes = {16, 16384};
  run.budget_s = 0.25;
  run.routines = {Routine(Law::LINEAR, Law::QUADRATIC, false)};
  run.fits = {fits};
  const std::string table = GrowthTable(run);
  // The row starts on its own line with the number, the label and "no counts".
  const std::size_t row = table.find("\n7  Quick Sort  no counts ");
  ASSERT_NE(row, std::string::npos) << table;
  // The first " 2.00 n^" after the row must be the full times fit, coefficient 2.00 with 0.0 %
  // rms, not some other column.
  EXPECT_EQ(table.find(" 2.00 n^2 (0.0 %) ", row), table.find(" 2.00 n^", row)) << table;
  EXPECT_NE(table.find(" 2.00 n^2 (0.0 %) ", row), std::string::npos) << table;
  // Since laws_differ is false, no " *" may appear anywhere in the table.
  EXPECT_EQ(table.find(" *"), std::string::npos) << table;
}

}  // namespace
}  // namespace report
