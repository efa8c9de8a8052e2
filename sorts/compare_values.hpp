#pragma once
// The comparison that NX_QSort hands to the C library's qsort.
#include <cstdint>

namespace sortbench {

// -1, 0 or +1 as a - b is negative, zero or positive.
std::int32_t CompareValues(std::int32_t a, std::int32_t b);

}  // namespace sortbench
