/*
 * Each function wraps the caller's array in a CountingArray built over a fresh CountingState, then
 * runs the generic routine on it with the same bounds and returns the counts gathered. Because the
 * state is local to each call, counts never carry over from one call to the next. The n-bounded
 * and lo/hi-bounded routines share one helper.
 */
#include "sorts/counted_sorts.hpp"

#include "sorts/counting_array.hpp"
#include "sorts/generic/counting_sort.hpp"
#include "sorts/generic/exchange_sorts.hpp"
#include "sorts/generic/gap_sorts.hpp"
#include "sorts/generic/partition_sorts.hpp"
#include "sorts/generic/selection_insertion_sorts.hpp"

namespace sortbench::counted {
namespace {

// Routine is a function-template instantiation passed as a non-type template argument; Bounds
// forwards either (n) or (lo, hi) unchanged.
template <auto Routine, typename... Bounds>
OperationCounts Counted(ArrayView array, Bounds... bounds) {
  // Starts from CountingState's defaults on every call, and its counts are copied out only after
  // the routine returns.
  CountingState state;
  Routine(CountingArray(array, state), bounds...);
  return state.counts;
}

}  // namespace

OperationCounts BubbleSort(ArrayView a, std::int32_t n) {
  return Counted<generic::BubbleSort<CountingArray>>(a, n);
}
OperationCounts ShakerSort(ArrayView a, std::int32_t n) {
  return Counted<generic::ShakerSort<CountingArray>>(a, n);
}
OperationCounts BubbleSort2(ArrayView a, std::int32_t n) {
  return Counted<generic::BubbleSort2<CountingArray>>(a, n);
}
OperationCounts SelectionSort(ArrayView a, std::int32_t n) {
  return Counted<generic::SelectionSort<CountingArray>>(a, n);
}
OperationCounts InsertSort(ArrayView a, std::int32_t n) {
  return Counted<generic::InsertSort<CountingArray>>(a, n);
}
OperationCounts ShellSort(ArrayView a, std::int32_t n) {
  return Counted<generic::ShellSort<CountingArray>>(a, n);
}
OperationCounts ShellSort2(ArrayView a, std::int32_t n) {
  return Counted<generic::ShellSort2<CountingArray>>(a, n);
}
OperationCounts FastSort(ArrayView a, std::int32_t lo, std::int32_t hi) {
  return Counted<generic::FastSort<CountingArray>>(a, lo, hi);
}
OperationCounts QuickSort(ArrayView a, std::int32_t lo, std::int32_t hi) {
  return Counted<generic::QuickSort<CountingArray>>(a, lo, hi);
}
OperationCounts QuickSort2(ArrayView a, std::int32_t lo, std::int32_t hi) {
  return Counted<generic::QuickSort2<CountingArray>>(a, lo, hi);
}
OperationCounts KelbrinQSort(ArrayView a, std::int32_t lo, std::int32_t hi) {
  return Counted<generic::KelbrinQSort<CountingArray>>(a, lo, hi);
}
OperationCounts RapidSort(ArrayView a, std::int32_t lo, std::int32_t hi) {
  return Counted<generic::RapidSort<CountingArray>>(a, lo, hi);
}

}  // namespace sortbench::counted
