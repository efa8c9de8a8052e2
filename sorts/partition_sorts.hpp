#pragma once
// Sorts that partition a range around its middle element's value and keep the
// ranges still waiting for a pass on a stack of their own.
#include <cstdint>

#include "data/array_view.hpp"

namespace sortbench {

void QuickSort(ArrayView array, std::int32_t lo, std::int32_t hi);
void QuickSort2(ArrayView array, std::int32_t lo, std::int32_t hi);
void KelbrinQSort(ArrayView array, std::int32_t lo, std::int32_t hi);

}  // namespace sortbench
