/*
 * Compiles the gap sorts' generic source for ArrayView and exports each instantiation under its
 * public name. ShellSort, ShellSort2 and FastSort then run the template's code directly.
 */
#include "sorts/gap_sorts.hpp"

#include "sorts/generic/gap_sorts.hpp"

namespace sortbench {

namespace generic {
namespace {
template void ShellSort(ArrayView, std::int32_t);
template void ShellSort2(ArrayView, std::int32_t);
// FastSort takes a range lo..hi rather than a count, so its instantiation and its alias both carry
// a second index.
template void FastSort(ArrayView, std::int32_t, std::int32_t);
}  // namespace
}  // namespace generic

// The entry points are these instantiations themselves (sorts/element_access.hpp).
[[gnu::alias("_ZN9sortbench7generic12_GLOBAL__N_19ShellSortINS_9ArrayViewEEEvT_i")]]
void ShellSort(ArrayView array, std::int32_t n);
[[gnu::alias("_ZN9sortbench7generic12_GLOBAL__N_110ShellSort2INS_9ArrayViewEEEvT_i")]]
void ShellSort2(ArrayView array, std::int32_t n);
[[gnu::alias("_ZN9sortbench7generic12_GLOBAL__N_18FastSortINS_9ArrayViewEEEvT_ii")]]
void FastSort(ArrayView array, std::int32_t lo, std::int32_t hi);

}  // namespace sortbench
