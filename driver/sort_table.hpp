#pragma once
// The thirteen entries that the benchmark works through, in order.
#include <array>
#include <cstdint>
#include <string_view>

#include "data/array_view.hpp"
#include "sorts/operation_counts.hpp"

namespace sortbench {

inline constexpr std::int32_t ENTRY_COUNT = 13;

using CountRoutine = void (*)(ArrayView array, std::int32_t n);
using RangeRoutine = void (*)(ArrayView array, std::int32_t lo, std::int32_t hi);

// Exactly one routine is set, or none: an entry may have a label alone.
struct SortEntry {
  std::int32_t number;
  std::string_view label;
  CountRoutine count_routine = nullptr;  // called as (array, n)
  RangeRoutine range_routine = nullptr;  // called as (array, 1, n)
};

extern const std::array<SortEntry, ENTRY_COUNT> SortTable;

// k from 1 to ENTRY_COUNT.
const SortEntry& EntryNumber(std::int32_t k);

bool HasRoutine(const SortEntry& entry);

// Sorts elements 1..n of the array in the entry's call form; nothing for an
// entry without a routine.
void CallRoutine(const SortEntry& entry, ArrayView array, std::int32_t n);

// The counting build of the entry's routine on elements 1..n, in its call form.
// It sorts exactly as CallRoutine does. Zeros for the entry without a routine.
OperationCounts CountedCall(const SortEntry& entry, ArrayView array, std::int32_t n);

}  // namespace sortbench
