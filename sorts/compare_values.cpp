#include "sorts/compare_values.hpp"

#include "sorts/plot_point.hpp"

namespace sortbench {
namespace {

constexpr std::int32_t COMPARE_PAUSE_MS = 1;

}  // namespace

std::int32_t CompareValues(std::int32_t a, std::int32_t b) {
  // The sign of the true difference: a - b itself would overflow for values
  // far apart, such as -2147483648 and 1.
  const std::int32_t sign = static_cast<std::int32_t>(a > b) - static_cast<std::int32_t>(a < b);
  PlotPoint(SortData, COMPARE_PAUSE_MS);
  return sign;
}

}  // namespace sortbench
