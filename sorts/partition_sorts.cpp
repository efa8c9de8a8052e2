#include "sorts/partition_sorts.hpp"

// Placeholder: the routines of this family are still to come.
namespace sortbench {
void QuickSort(ArrayView, std::int32_t, std::int32_t) {}
void QuickSort2(ArrayView, std::int32_t, std::int32_t) {}
void KelbrinQSort(ArrayView, std::int32_t, std::int32_t) {}
std::int32_t CompareValues(std::int32_t, std::int32_t) { return 0; }
}  // namespace sortbench
