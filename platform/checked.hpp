#pragma once
// Index checks for test builds. A Release build compiles them away, so the
// 1-based views and tables cost nothing there; a checked build aborts with the
// offending index, so that a routine stepping outside its array fails loudly.
#include <cstdint>

namespace platform {

[[noreturn]] void IndexFault(const char* what, std::int64_t index, std::int64_t lower,
                             std::int64_t upper);

}  // namespace platform

#if SORTBENCH_CHECKED
#define SORTBENCH_CHECK_INDEX(what, index, lower, upper)                       \
  ((index) >= (lower) && (index) <= (upper)                                    \
       ? void(0)                                                               \
       : ::platform::IndexFault((what), (index), (lower), (upper)))
#else
#define SORTBENCH_CHECK_INDEX(what, index, lower, upper) void(0)
#endif
