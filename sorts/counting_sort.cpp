#include "sorts/counting_sort.hpp"

#include "sorts/generic/counting_sort.hpp"

namespace sortbench {

void RapidSort(ArrayView array, std::int32_t lo, std::int32_t hi) {
  generic::RapidSort(array, lo, hi);
}

}  // namespace sortbench
