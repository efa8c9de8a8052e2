#pragma once
// How a cost grows with n: least squares of measured points against a few
// laws, as Google Benchmark's Complexity() does, and the free exponent of a
// straight line through the largest points on log-log axes.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace report {

// n, n log2 n, n^1.5 (the gap sorts sit between the others) and n^2.
enum class Law { LINEAR, N_LOG_N, N_ONE_AND_HALF, QUADRATIC };
inline constexpr std::array<Law, 4> LAWS = {Law::LINEAR, Law::N_LOG_N, Law::N_ONE_AND_HALF,
                                            Law::QUADRATIC};

struct GrowthSample {
  double n = 0;
  double cost = 0;  // seconds or operations of one sort
};

struct LawFit {
  Law law = Law::LINEAR;
  double coefficient = 0;  // cost = coefficient * law(n)
  double rms_percent = 0;  // the fit's RMS error in % of the mean cost
};

struct ComplexityFit {
  std::array<LawFit, LAWS.size()> candidates;  // in the order of LAWS
  LawFit best;                                 // the candidate of least RMS error
};

double LawValue(Law law, double n);

// "n", "n lg n", "n^1.5", "n^2".
std::string_view LawName(Law law);

// None for fewer than two points or a cost that is zero throughout (nothing
// was counted or measured), since no law can be told from another then.
std::optional<ComplexityFit> FitComplexity(std::span<const GrowthSample> points);

// The slope of log(cost) against log(n) by least squares over the `largest`
// points of greatest n (all when fewer), where the lower-order terms matter
// least. None for fewer than two such points or a cost not above zero.
std::optional<double> LogLogExponent(std::span<const GrowthSample> points,
                                     std::size_t largest = 4);

}  // namespace report
