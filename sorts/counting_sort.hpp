#pragma once
#include <cstdint>

#include "data/array_view.hpp"

namespace sortbench {

// Counts every value between the range's smallest and largest, then writes
// the range back in ascending order.
void RapidSort(ArrayView array, std::int32_t lo, std::int32_t hi);

}  // namespace sortbench
