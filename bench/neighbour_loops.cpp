// The plain loops of the sorts that exchange neighbours. This file is compiled
// twice: as it is, for the plain loops set beside the routines, and with
// -fno-tree-slp-vectorize and NEIGHBOUR_LOOPS_SCALAR, for the same loops in
// sortbench::bench::scalar.
//
// GCC's SLP vectoriser turns the exchange of a[j] and a[j + 1] into one 8-byte
// load, a shuffle and one 8-byte store. The next comparison loads the 8 bytes
// from a[j + 1] on, which that store covers only in part, so the store buffer
// cannot forward them and every exchange waits for the store to reach the
// cache. The scalar build shows what that costs.
#include "bench/plain_loops.hpp"

#if NEIGHBOUR_LOOPS_SCALAR
namespace sortbench::bench::scalar {
#else
namespace sortbench::bench {
#endif
namespace {

inline void Swap(std::int32_t* a, std::int32_t x, std::int32_t y) {
  const std::int32_t held = a[x];
  a[x] = a[y];
  a[y] = held;
}

}  // namespace

void PlainBubbleSort(std::int32_t* a, std::int32_t n) {
  for (std::int32_t i = 1; i <= n - 1; ++i) {
    for (std::int32_t j = 1; j <= n - i; ++j) {
      if (a[j] > a[j + 1]) Swap(a, j, j + 1);
    }
  }
}

void PlainBubbleSort2(std::int32_t* a, std::int32_t n) {
  std::int32_t k = 0;
  bool swapped = true;
  while (swapped) {
    swapped = false;
    ++k;
    for (std::int32_t j = 1; j <= n - k; ++j) {
      if (a[j] > a[j + 1]) {
        Swap(a, j, j + 1);
        swapped = true;
      }
    }
  }
}

void PlainShakerSort(std::int32_t* a, std::int32_t n) {
  std::int32_t lo = 1;
  std::int32_t last = n;
  std::int32_t hi = n - 1;
  do {
    for (std::int32_t j = hi; j >= lo; --j) {
      if (a[j] > a[j + 1]) {
        Swap(a, j, j + 1);
        last = j;
      }
    }
    lo = last + 1;
    for (std::int32_t j = lo; j <= hi; ++j) {
      if (a[j] > a[j + 1]) {
        Swap(a, j, j + 1);
        last = j;
      }
    }
    hi = last;
  } while (lo < hi);
}

#if NEIGHBOUR_LOOPS_SCALAR
}  // namespace sortbench::bench::scalar
#else
}  // namespace sortbench::bench
#endif
