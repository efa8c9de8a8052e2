#pragma once
// The counting build of every routine: the same source as the timed build,
// instantiated over CountingArray. Each sorts exactly as its timed twin and
// returns what it did.
#include <cstdint>

#include "data/array_view.hpp"
#include "sorts/operation_counts.hpp"

namespace sortbench::counted {

OperationCounts BubbleSort(ArrayView array, std::int32_t n);
OperationCounts ShakerSort(ArrayView array, std::int32_t n);
OperationCounts BubbleSort2(ArrayView array, std::int32_t n);
OperationCounts SelectionSort(ArrayView array, std::int32_t n);
OperationCounts InsertSort(ArrayView array, std::int32_t n);
OperationCounts ShellSort(ArrayView array, std::int32_t n);
OperationCounts ShellSort2(ArrayView array, std::int32_t n);
OperationCounts FastSort(ArrayView array, std::int32_t lo, std::int32_t hi);
OperationCounts QuickSort(ArrayView array, std::int32_t lo, std::int32_t hi);
OperationCounts QuickSort2(ArrayView array, std::int32_t lo, std::int32_t hi);
OperationCounts KelbrinQSort(ArrayView array, std::int32_t lo, std::int32_t hi);
OperationCounts RapidSort(ArrayView array, std::int32_t lo, std::int32_t hi);

}  // namespace sortbench::counted
