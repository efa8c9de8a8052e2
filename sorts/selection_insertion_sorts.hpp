#pragma once
// Sorts that grow an ordered front one element per pass. Each sorts elements
// 1..n ascending in place, moving elements by single stores.
#include <cstdint>

#include "data/array_view.hpp"

namespace sortbench {

void SelectionSort(ArrayView array, std::int32_t n);
void InsertSort(ArrayView array, std::int32_t n);

}  // namespace sortbench
