#include "sorts/counting_sort.hpp"

// Placeholder: the routine is still to come.
namespace sortbench {
void RapidSort(ArrayView, std::int32_t, std::int32_t) {}
}  // namespace sortbench
