#include "sorts/gap_sorts.hpp"

// Placeholder: the routines of this family are still to come.
namespace sortbench {
void ShellSort(ArrayView, std::int32_t) {}
void ShellSort2(ArrayView, std::int32_t) {}
void FastSort(ArrayView, std::int32_t, std::int32_t) {}
}  // namespace sortbench
