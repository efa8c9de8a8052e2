#pragma once
// Rapid Sort's one source, for any element access (sorts/element_access.hpp).
#include <cstdint>
#include <limits>

#include "platform/dynamic_table.hpp"
#include "sorts/element_access.hpp"
#include "sorts/generic/partition_sorts.hpp"
#include "sorts/plot_point.hpp"

// Internal to each unit that includes it: every unit compiles its own copy
// with its own flags (exchange_sorts.cpp's differ). The timed unit's entry
// points are their ArrayView instantiations themselves, under their own names.
namespace sortbench::generic {
namespace {

inline constexpr std::int32_t VALUE_PAUSE_MS = 1;

template <typename Array>
void RapidSort(Array array, std::int32_t lo, std::int32_t hi) {
  ElementValue<Array> min = array[lo];
  ElementValue<Array> max = array[hi];
  for (std::int32_t i = lo; i <= hi; ++i) {
    if (array[i] < min) min = array[i];
    if (array[i] > max) max = array[i];
  }

  // The table holds one count per value of the span, so its size follows the
  // values, not the elements. A span wider than a 32-bit count of entries
  // (up to 2^32, from -2147483648 to 2147483647), or one the memory cannot
  // hold, is sorted by QuickSort instead, which needs no room of that kind.
  const std::int64_t span = static_cast<std::int64_t>(PlainValue(max)) - PlainValue(min) + 1;
  if (span > std::numeric_limits<std::int32_t>::max()) {
    QuickSort(array, lo, hi);
    return;
  }
  auto table = platform::DynamicTable<std::int32_t>::TryCreate(PlainValue(min), PlainValue(max));
  if (!table) {
    QuickSort(array, lo, hi);
    return;
  }
  platform::DynamicTable<std::int32_t>& counts = *table;
  [[maybe_unused]] const auto watch = WatchWorkingTable(array, counts);

  for (std::int32_t i = lo; i <= hi; ++i) ++counts[PlainValue(array[i])];

  // Every value of the span gets its plot, also one that does not occur, so
  // the picture advances by value, not by element. The loop stops at max
  // before stepping past it: max may be 2147483647. It walks values, not
  // elements, and so compares none.
  std::int32_t w = lo - 1;
  for (std::int32_t v = PlainValue(min);; ++v) {
    for (std::int32_t n = counts[v]; n > 0; --n) {
      ++w;
      array[w] = v;
    }
    PlotPoint(array, VALUE_PAUSE_MS);
    if (v == PlainValue(max)) break;
  }
}

}  // namespace
}  // namespace sortbench::generic
