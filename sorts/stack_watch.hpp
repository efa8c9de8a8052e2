#pragma once
// The most ranges that have waited at once on the partition sorts' stacks.
// Only checked builds keep the peaks, so that the tests can see how deep a
// stack went without a copy of the routines; elsewhere the notes are empty
// inline calls and compile to nothing.
#include <cstdint>

namespace sortbench::stack_watch {

#if SORTBENCH_CHECKED

// Never lowered by the routines: a test sets a peak to 0 before the call it
// watches.
inline std::int32_t quick_sort_peak = 0;
inline std::int32_t quick_sort2_peak = 0;

inline void NoteQuickSort(std::int32_t waiting) noexcept {
  if (waiting > quick_sort_peak) quick_sort_peak = waiting;
}
inline void NoteQuickSort2(std::int32_t waiting) noexcept {
  if (waiting > quick_sort2_peak) quick_sort2_peak = waiting;
}

#else

inline void NoteQuickSort(std::int32_t) noexcept {}
inline void NoteQuickSort2(std::int32_t) noexcept {}

#endif

}  // namespace sortbench::stack_watch
