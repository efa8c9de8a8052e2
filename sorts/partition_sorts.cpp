#include "sorts/partition_sorts.hpp"

#include "sorts/generic/partition_sorts.hpp"

namespace sortbench {
namespace {

constexpr std::int32_t COMPARE_PAUSE_MS = 1;

}  // namespace

// Kelbrin Sort and Quick Sort 2 call it, as they always did, rather than
// taking a copy of it in.
[[gnu::noinline]] void QuickSort(ArrayView array, std::int32_t lo, std::int32_t hi) {
  generic::QuickSort(array, lo, hi);
}
void QuickSort2(ArrayView array, std::int32_t lo, std::int32_t hi) {
  generic::QuickSort2(array, lo, hi);
}
void KelbrinQSort(ArrayView array, std::int32_t lo, std::int32_t hi) {
  generic::KelbrinQSort(array, lo, hi);
}

std::int32_t CompareValues(std::int32_t a, std::int32_t b) {
  // The sign of the true difference: a - b itself would overflow for values
  // far apart, such as -2147483648 and 1.
  const std::int32_t sign = static_cast<std::int32_t>(a > b) - static_cast<std::int32_t>(a < b);
  PlotPoint(SortData, COMPARE_PAUSE_MS);
  return sign;
}

}  // namespace sortbench
