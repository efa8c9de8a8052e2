#include "sorts/counting_sort.hpp"

#include <cstdint>
#include <limits>

#include "platform/dynamic_table.hpp"
#include "sorts/partition_sorts.hpp"
#include "sorts/plot_point.hpp"

namespace sortbench {
namespace {

constexpr std::int32_t VALUE_PAUSE_MS = 1;

}  // namespace

void RapidSort(ArrayView array, std::int32_t lo, std::int32_t hi) {
  std::int32_t min = array[lo];
  std::int32_t max = array[hi];
  for (std::int32_t i = lo; i <= hi; ++i) {
    if (array[i] < min) min = array[i];
    if (array[i] > max) max = array[i];
  }

  // The table holds one count per value of the span, so its size follows the
  // values, not the elements. A span wider than a 32-bit count of entries
  // (up to 2^32, from -2147483648 to 2147483647), or one the memory cannot
  // hold, is sorted by QuickSort instead, which needs no room of that kind.
  const std::int64_t span = static_cast<std::int64_t>(max) - min + 1;
  if (span > std::numeric_limits<std::int32_t>::max()) {
    QuickSort(array, lo, hi);
    return;
  }
  auto table = platform::DynamicTable<std::int32_t>::TryCreate(min, max);
  if (!table) {
    QuickSort(array, lo, hi);
    return;
  }
  platform::DynamicTable<std::int32_t>& counts = *table;

  for (std::int32_t i = lo; i <= hi; ++i) ++counts[array[i]];

  // Every value of the span gets its plot, also one that does not occur, so
  // the picture advances by value, not by element. The loop stops at max
  // before stepping past it: max may be 2147483647.
  std::int32_t w = lo - 1;
  for (std::int32_t v = min;; ++v) {
    for (std::int32_t n = counts[v]; n > 0; --n) {
      ++w;
      array[w] = v;
    }
    PlotPoint(array, VALUE_PAUSE_MS);
    if (v == max) break;
  }
}

}  // namespace sortbench
