#include "sorts/gap_sorts.hpp"

#include "sorts/generic/gap_sorts.hpp"

namespace sortbench {

void ShellSort(ArrayView array, std::int32_t n) { generic::ShellSort(array, n); }
void ShellSort2(ArrayView array, std::int32_t n) { generic::ShellSort2(array, n); }
void FastSort(ArrayView array, std::int32_t lo, std::int32_t hi) {
  generic::FastSort(array, lo, hi);
}

}  // namespace sortbench
