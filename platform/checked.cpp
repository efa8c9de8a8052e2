/*
 * The abort behind SORTBENCH_CHECK_INDEX in checked builds.
 */
#include "platform/checked.hpp"

#include <cstdio>
#include <cstdlib>

namespace platform {

void IndexFault(const char* what, std::int64_t index, std::int64_t lower, std::int64_t upper) {
  // Each value is cast to long long to match %lld, whatever type std::int64_t is.
  std::fprintf(stderr, "%s: index %lld outside %lld..%lld\n", what,
               static_cast<long long>(index), static_cast<long long>(lower),
               static_cast<long long>(upper));
  std::abort();
}

}  // namespace platform
