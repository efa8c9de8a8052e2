#include "sorts/counting_sort.hpp"

#include "sorts/generic/counting_sort.hpp"

namespace sortbench {

namespace generic {
namespace {
template void RapidSort(ArrayView, std::int32_t, std::int32_t);
}  // namespace
}  // namespace generic

// Each entry point is its routine's instantiation for ArrayView itself, under
// the entry point's name (an alias, not a call), so that the timed build is
// exactly the routine's own machine code, compiled as the routine alone. The
// strings are the instantiations' mangled names: a wrong one does not compile.
[[gnu::alias("_ZN9sortbench7generic12_GLOBAL__N_19RapidSortINS_9ArrayViewEEEvT_ii")]]
void RapidSort(ArrayView array, std::int32_t lo, std::int32_t hi);

}  // namespace sortbench
