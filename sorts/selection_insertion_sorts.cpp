#include "sorts/selection_insertion_sorts.hpp"

// Placeholder: the routines of this family are still to come.
namespace sortbench {
void SelectionSort(ArrayView, std::int32_t) {}
void InsertSort(ArrayView, std::int32_t) {}
}  // namespace sortbench
