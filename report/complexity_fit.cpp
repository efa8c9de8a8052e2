/*
 * Fits measured cost against sample sizes, in two ways. FitComplexity tries each law in LAWS as
 * cost = c * law(n) by least squares through the origin, scores each by RMS error as a percent of
 * the mean cost, and keeps the lowest. LogLogExponent fits a free straight line to log cost over
 * log n, using only the points of largest n.
 */
#include "report/complexity_fit.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace report {

double LawValue(Law law, double n) {
  switch (law) {
    case Law::LINEAR: return n;
    case Law::N_LOG_N: return n * std::log2(n);
    case Law::N_ONE_AND_HALF: return n * std::sqrt(n);
    case Law::QUADRATIC: return n * n;
  }
  // Reached only for a value outside the enumeration; the same holds below.
  return n;
}

std::string_view LawName(Law law) {
  switch (law) {
    case Law::LINEAR: return "n";
    case Law::N_LOG_N: return "n lg n";
    case Law::N_ONE_AND_HALF: return "n^1.5";
    case Law::QUADRATIC: return "n^2";
  }
  return "n";
}

std::optional<ComplexityFit> FitComplexity(std::span<const GrowthSample> points) {
  if (points.size() < 2) return std::nullopt;
  double sum = 0;
  for (const GrowthSample& point : points) sum += point.cost;
  const double mean = sum / static_cast<double>(points.size());
  // The negated test also rejects a NaN mean. The mean divides the RMS error below.
  if (!(mean > 0)) return std::nullopt;

  ComplexityFit fit;
  for (std::size_t k = 0; k < LAWS.size(); ++k) {
    // The one-parameter least squares through the origin: c = sum(y f) / sum(f^2).
    double yf = 0;
    double ff = 0;
    for (const GrowthSample& point : points) {
      const double f = LawValue(LAWS[k], point.n);
      yf += point.cost * f;
      ff += f * f;
    }
    // ff is 0 only when every n makes the law zero, such as n = 1 for n lg n. The coefficient is
    // then 0.
    const double coefficient = ff > 0 ? yf / ff : 0;
    double squares = 0;
    for (const GrowthSample& point : points) {
      const double error = point.cost - coefficient * LawValue(LAWS[k], point.n);
      squares += error * error;
    }
    const double rms = std::sqrt(squares / static_cast<double>(points.size()));
    // Costs of 2 and 4 at n = 1000 and 2000 fit n exactly with c = 0.002, giving an RMS error of 0
    // %.
    fit.candidates[k] = {LAWS[k], coefficient, 100 * rms / mean};
  }
  fit.best = *std::min_element(
      fit.candidates.begin(), fit.candidates.end(),
      [](const LawFit& a, const LawFit& b) { return a.rms_percent < b.rms_percent; });
  return fit;
}

std::optional<double> LogLogExponent(std::span<const GrowthSample> points, std::size_t largest) {
  std::vector<GrowthSample> chosen(points.begin(), points.end());
  std::sort(chosen.begin(), chosen.end(),
            [](const GrowthSample& a, const GrowthSample& b) { return a.n > b.n; });
  // Points are sorted by falling n before the cut, so resizing keeps the `largest` biggest sizes.
  if (chosen.size() > largest) chosen.resize(largest);
  if (chosen.size() < 2) return std::nullopt;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const GrowthSample& point : chosen) {
    if (!(point.cost > 0) || !(point.n > 0)) return std::nullopt;
    const double x = std::log(point.n);
    const double y = std::log(point.cost);
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double count = static_cast<double>(chosen.size());
  const double spread = count * sxx - sx * sx;
  if (!(spread > 0)) return std::nullopt;  // every point at the same n
  // The least-squares slope: costs exactly proportional to n^2 give 2.
  return (count * sxy - sx * sy) / spread;
}

}  // namespace report
