#pragma once
// The partition sorts' one source, for any element access (sorts/element_access.hpp).
#include <cstdint>

#include "platform/dynamic_table.hpp"
#include "sorts/element_access.hpp"
#include "sorts/partition_sorts.hpp"
#include "sorts/plot_point.hpp"
#include "sorts/stack_watch.hpp"

// Internal to each unit that includes it: every unit compiles its own copy
// with its own flags (exchange_sorts.cpp's differ). The timed unit's entry
// points are their ArrayView instantiations themselves, under their own names.
namespace sortbench::generic {
namespace {

inline constexpr std::int32_t PARTITION_PASS_PAUSE_MS = 10;

// A part that goes on is at most half of the range it came from, so no more
// than 30 ranges of 32-bit indices ever wait: this room never runs out.
inline constexpr std::int32_t QUICK_SORT_RECORDS = 128;

struct RangeRecord {
  std::int32_t lower;
  std::int32_t upper;
};

// What a pass leaves: the left part runs to j, the right part from i.
struct Parts {
  std::int32_t j;
  std::int32_t i;
};

// The scans carry no bound test. On the first round the pivot's own element
// stops both; after an exchange, the element just put at the old j (>= pivot)
// stops the next upward scan and the one put at the old i (<= pivot) the next
// downward scan. So nothing outside left..right is ever read.
template <typename Array>
inline Parts PartitionPass(Array array, std::int32_t left, std::int32_t right) {
  // Written this way so that two large indices cannot overflow their sum;
  // for indices from 1 up it is (left + right) / 2.
  const ElementValue<Array> pivot = array[left + (right - left) / 2];
  std::int32_t i = left;
  std::int32_t j = right;
  do {
    while (array[i] < pivot) ++i;
    while (array[j] > pivot) --j;
    if (i <= j) {
      if (i < j) ExchangeElements(array[i], array[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  return {j, i};
}

template <typename Array>
void QuickSort(Array array, std::int32_t lo, std::int32_t hi) {
  platform::DynamicTable<RangeRecord> stack(1, QUICK_SORT_RECORDS);
  [[maybe_unused]] const auto watch = WatchWorkingTable(array, stack);
  stack[1] = {lo, hi};
  std::int32_t next_free = 2;
  do {
    --next_free;
    std::int32_t left = stack[next_free].lower;
    std::int32_t right = stack[next_free].upper;
    // The first pass runs even on a single element.
    do {
      const Parts parts = PartitionPass(array, left, right);
      // The longer part waits, so the one that goes on is at most half.
      if (parts.j - left < right - parts.i) {
        if (parts.i < right) {
          stack[next_free] = {parts.i, right};
          ++next_free;
          stack_watch::NoteQuickSort(next_free - 1);
        }
        right = parts.j;
      } else {
        if (left < parts.j) {
          stack[next_free] = {left, parts.j};
          ++next_free;
          stack_watch::NoteQuickSort(next_free - 1);
        }
        left = parts.i;
      }
      PlotPoint(array, PARTITION_PASS_PAUSE_MS);
    } while (left < right);
  } while (next_free != 1);
}

// Where a routine hands a part on to QuickSort, the call is unqualified on
// purpose: for ArrayView it finds the timed entry point sortbench::QuickSort
// (by the argument's namespace, and preferred as the one that is no
// template), called as it always was; for any other element access only this
// source's template fits.
template <typename Array>
void QuickSort2(Array array, std::int32_t lo, std::int32_t hi) {
  // The room follows hi, not the length of the range, and the right part
  // waits whatever its length, so an unlucky arrangement can bring more
  // waiting ranges than there is room for. Such a range is sorted at once by
  // QuickSort, whose own stack cannot run full.
  const std::int32_t last_slot = hi / 5 + 10;
  platform::DynamicTable<std::int32_t> stack(0, last_slot);
  [[maybe_unused]] const auto watch = WatchWorkingTable(array, stack);
  std::int32_t used = 0;
  std::int32_t left = lo;
  std::int32_t right = hi;
  for (;;) {
    // A range taken from the stack holds two or more elements, so it gets
    // its pass without the test.
    do {
      const Parts parts = PartitionPass(array, left, right);
      const std::int32_t waiting_right = right;
      const bool waits = parts.i < right;
      const bool fits = used + 1 <= last_slot;
      if (waits && fits) {
        stack[used] = parts.i;
        stack[used + 1] = right;
        used += 2;
        stack_watch::NoteQuickSort2(used / 2);
      }
      right = parts.j;
      // The pass is shown before a part that found no room is sorted, so
      // that the picture follows the passes in their order.
      PlotPoint(array, PARTITION_PASS_PAUSE_MS);
      if (waits && !fits) QuickSort(array, parts.i, waiting_right);
    } while (left < right);
    if (used == 0) return;
    used -= 2;
    left = stack[used];
    right = stack[used + 1];
  }
}

template <typename Array>
void KelbrinQSort(Array array, std::int32_t lo, std::int32_t hi) {
  // This pass is never shown: the only plots are those of the two QuickSorts.
  const Parts parts = PartitionPass(array, lo, hi);
  if (lo < parts.j) QuickSort(array, lo, parts.j);
  if (parts.i < hi) QuickSort(array, parts.i, hi);
}

}  // namespace
}  // namespace sortbench::generic
