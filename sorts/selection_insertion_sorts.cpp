#include "sorts/selection_insertion_sorts.hpp"

#include "sorts/generic/selection_insertion_sorts.hpp"

namespace sortbench {

void SelectionSort(ArrayView array, std::int32_t n) { generic::SelectionSort(array, n); }
void InsertSort(ArrayView array, std::int32_t n) { generic::InsertSort(array, n); }

}  // namespace sortbench
