/*
 * Compiles the partition sorts' generic source for ArrayView and exports QuickSort, QuickSort2 and
 * KelbrinQSort as those instantiations under their public names.
 */
#include "sorts/partition_sorts.hpp"

#include "sorts/generic/partition_sorts.hpp"

namespace sortbench {

namespace generic {
namespace {
// For ArrayView, the unqualified QuickSort calls in the generic source reach this instantiation
// through the entry point aliased below.
template void QuickSort(ArrayView, std::int32_t, std::int32_t);
template void QuickSort2(ArrayView, std::int32_t, std::int32_t);
template void KelbrinQSort(ArrayView, std::int32_t, std::int32_t);
}  // namespace
}  // namespace generic

// The entry points are these instantiations themselves (sorts/element_access.hpp).
[[gnu::alias("_ZN9sortbench7generic12_GLOBAL__N_19QuickSortINS_9ArrayViewEEEvT_ii")]]
void QuickSort(ArrayView array, std::int32_t lo, std::int32_t hi);
[[gnu::alias("_ZN9sortbench7generic12_GLOBAL__N_110QuickSort2INS_9ArrayViewEEEvT_ii")]]
void QuickSort2(ArrayView array, std::int32_t lo, std::int32_t hi);
[[gnu::alias("_ZN9sortbench7generic12_GLOBAL__N_112KelbrinQSortINS_9ArrayViewEEEvT_ii")]]
void KelbrinQSort(ArrayView array, std::int32_t lo, std::int32_t hi);

}  // namespace sortbench
