/*
 * Compiles the exchange sorts' generic source for ArrayView and exports each instantiation under
 * its public name. Callers of BubbleSort, BubbleSort2 and ShakerSort then run the template's code
 * itself, with no wrapper call between.
 */
#include "sorts/exchange_sorts.hpp"

#include "sorts/generic/exchange_sorts.hpp"

namespace sortbench {

namespace generic {
namespace {
// These must stay in this unit, since a GCC alias can only name a symbol defined in the same unit.
template void BubbleSort(ArrayView, std::int32_t);
template void BubbleSort2(ArrayView, std::int32_t);
template void ShakerSort(ArrayView, std::int32_t);
}  // namespace
}  // namespace generic

// The entry points are these instantiations themselves (sorts/element_access.hpp).
[[gnu::alias("_ZN9sortbench7generic12_GLOBAL__N_110BubbleSortINS_9ArrayViewEEEvT_i")]]
void BubbleSort(ArrayView array, std::int32_t n);
[[gnu::alias("_ZN9sortbench7generic12_GLOBAL__N_111BubbleSort2INS_9ArrayViewEEEvT_i")]]
void BubbleSort2(ArrayView array, std::int32_t n);
[[gnu::alias("_ZN9sortbench7generic12_GLOBAL__N_110ShakerSortINS_9ArrayViewEEEvT_i")]]
void ShakerSort(ArrayView array, std::int32_t n);

}  // namespace sortbench
