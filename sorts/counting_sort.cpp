#include "sorts/counting_sort.hpp"

#include "sorts/generic/counting_sort.hpp"

namespace sortbench {

namespace generic {
namespace {
template void RapidSort(ArrayView, std::int32_t, std::int32_t);
}  // namespace
}  // namespace generic

// The entry points are these instantiations themselves (sorts/element_access.hpp).
[[gnu::alias("_ZN9sortbench7generic12_GLOBAL__N_19RapidSortINS_9ArrayViewEEEvT_ii")]]
void RapidSort(ArrayView array, std::int32_t lo, std::int32_t hi);

}  // namespace sortbench
