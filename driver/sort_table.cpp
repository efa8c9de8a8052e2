/*
 * Holds the thirteen entries with their timed routines, and pairs every timed routine with its
 * counting build. CallRoutine runs an entry's routine in its call form; CountedCall finds the
 * counting twin of that same routine by comparing function pointers, and aborts when a routine has
 * none.
 */
#include "driver/sort_table.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/checked.hpp"
#include "sorts/counted_sorts.hpp"
#include "sorts/counting_sort.hpp"
#include "sorts/exchange_sorts.hpp"
#include "sorts/gap_sorts.hpp"
#include "sorts/partition_sorts.hpp"
#include "sorts/selection_insertion_sorts.hpp"

namespace sortbench {
namespace {

using CountedCountRoutine = OperationCounts (*)(ArrayView array, std::int32_t n);
using CountedRangeRoutine = OperationCounts (*)(ArrayView array, std::int32_t lo, std::int32_t hi);

// Each timed routine beside its counting build.
struct CountedTwin {
  CountRoutine count_routine;
  CountedCountRoutine counted_count;
  RangeRoutine range_routine;
  CountedRangeRoutine counted_range;
};
// One row per routine in SortTable, with either both count fields or both range fields set; entry
// 12 has no routine and so no row.
constexpr CountedTwin COUNTED_TWINS[] = {
    {BubbleSort, counted::BubbleSort, nullptr, nullptr},
    {ShakerSort, counted::ShakerSort, nullptr, nullptr},
    {SelectionSort, counted::SelectionSort, nullptr, nullptr},
    {InsertSort, counted::InsertSort, nullptr, nullptr},
    {ShellSort, counted::ShellSort, nullptr, nullptr},
    {ShellSort2, counted::ShellSort2, nullptr, nullptr},
    {BubbleSort2, counted::BubbleSort2, nullptr, nullptr},
    {nullptr, nullptr, QuickSort, counted::QuickSort},
    {nullptr, nullptr, RapidSort, counted::RapidSort},
    {nullptr, nullptr, FastSort, counted::FastSort},
    {nullptr, nullptr, QuickSort2, counted::QuickSort2},
    {nullptr, nullptr, KelbrinQSort, counted::KelbrinQSort},
};

}  // namespace

// Entries 1 to 6 and 10 take a count, entries 7, 8, 9, 11 and 13 take a range, and 12 has only its
// label.
const std::array<SortEntry, ENTRY_COUNT> SortTable{{
    {1, "Bubble Sort", BubbleSort, nullptr},
    {2, "Shaker Sort", ShakerSort, nullptr},
    {3, "Selection Sort", SelectionSort, nullptr},
    {4, "Insert Sort", InsertSort, nullptr},
    {5, "Shell Sort", ShellSort, nullptr},
    {6, "Shell Sort 2", ShellSort2, nullptr},
    {7, "Quick Sort", nullptr, QuickSort},
    {8, "Rapid Sort", nullptr, RapidSort},
    {9, "Fast Sort", nullptr, FastSort},
    {10, "Bubble Sort 2", BubbleSort2, nullptr},
    {11, "Quick Sort 2", nullptr, QuickSort2},
    {12, "NX_QSort", nullptr, nullptr},
    {13, "Kelbrin_QSort", nullptr, KelbrinQSort},
}};

const SortEntry& EntryNumber(std::int32_t k) {
  // Aborts on a k outside 1..13 only in a checked build; elsewhere k must already be in range.
  SORTBENCH_CHECK_INDEX("SortTable", k, 1, ENTRY_COUNT);
  return SortTable[static_cast<std::size_t>(k - 1)];
}

bool HasRoutine(const SortEntry& entry) {
  return entry.count_routine != nullptr || entry.range_routine != nullptr;
}

void CallRoutine(const SortEntry& entry, ArrayView array, std::int32_t n) {
  if (entry.count_routine != nullptr) {
    entry.count_routine(array, n);
  } else if (entry.range_routine != nullptr) {
    // The range form gets lo = 1 and hi = n, so both forms sort the same elements 1..n.
    entry.range_routine(array, 1, n);
  }
}

}  // namespace sortbench

namespace sortbench {

OperationCounts CountedCall(const SortEntry& entry, ArrayView array, std::int32_t n) {
  for (const CountedTwin& twin : COUNTED_TWINS) {
    // Without the null test, a range entry, whose count_routine is null, would match the QuickSort
    // row's null count_routine and call its null counted_count.
    if (entry.count_routine != nullptr && entry.count_routine == twin.count_routine) {
      return twin.counted_count(array, n);
    }
    if (entry.range_routine != nullptr && entry.range_routine == twin.range_routine) {
      return twin.counted_range(array, 1, n);
    }
  }
  // A routine without its twin would be counted as doing nothing.
  if (HasRoutine(entry)) {
    std::fprintf(stderr, "sortbench: %s has no counting build\n", std::string(entry.label).c_str());
    std::abort();
  }
  // Only an entry without a routine, such as 12, gets here, with all counts zero.
  return {};
}

}  // namespace sortbench
