#pragma once
// A three-way comparison that plots, for a routine that hands one to the C
// library's qsort. No entry calls it: NX_QSort, entry 12, has no routine.
#include <cstdint>

namespace sortbench {

// -1, 0 or +1 as a - b is negative, zero or positive.
std::int32_t CompareValues(std::int32_t a, std::int32_t b);

}  // namespace sortbench
