#include "sorts/selection_insertion_sorts.hpp"

#include "sorts/generic/selection_insertion_sorts.hpp"

namespace sortbench {

namespace generic {
namespace {
template void SelectionSort(ArrayView, std::int32_t);
template void InsertSort(ArrayView, std::int32_t);
}  // namespace
}  // namespace generic

// The entry points are these instantiations themselves (sorts/element_access.hpp).
[[gnu::alias("_ZN9sortbench7generic12_GLOBAL__N_113SelectionSortINS_9ArrayViewEEEvT_i")]]
void SelectionSort(ArrayView array, std::int32_t n);
[[gnu::alias("_ZN9sortbench7generic12_GLOBAL__N_110InsertSortINS_9ArrayViewEEEvT_i")]]
void InsertSort(ArrayView array, std::int32_t n);

}  // namespace sortbench
