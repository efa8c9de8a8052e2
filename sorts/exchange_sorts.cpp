#include "sorts/exchange_sorts.hpp"

#include "sorts/generic/exchange_sorts.hpp"

namespace sortbench {

void BubbleSort(ArrayView array, std::int32_t n) { generic::BubbleSort(array, n); }
void BubbleSort2(ArrayView array, std::int32_t n) { generic::BubbleSort2(array, n); }
void ShakerSort(ArrayView array, std::int32_t n) { generic::ShakerSort(array, n); }

}  // namespace sortbench
