#pragma once
// Sorts that compare elements a gap apart and shrink the gap down to 1.
#include <cstdint>

#include "data/array_view.hpp"

namespace sortbench {

void ShellSort(ArrayView array, std::int32_t n);
void ShellSort2(ArrayView array, std::int32_t n);
void FastSort(ArrayView array, std::int32_t lo, std::int32_t hi);

}  // namespace sortbench
