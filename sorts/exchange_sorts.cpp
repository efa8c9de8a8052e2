#include "sorts/exchange_sorts.hpp"

#include "platform/exchange.hpp"
#include "sorts/plot_point.hpp"

namespace sortbench {
namespace {

constexpr std::int32_t PASS_PAUSE_MS = 10;

}  // namespace

void BubbleSort(ArrayView array, std::int32_t n) {
  for (std::int32_t i = 1; i <= n - 1; ++i) {
    for (std::int32_t j = 1; j <= n - i; ++j) {
      if (array[j] > array[j + 1]) platform::Exchange(array[j], array[j + 1]);
    }
    PlotPoint(array, PASS_PAUSE_MS);
  }
}

void BubbleSort2(ArrayView array, std::int32_t n) {
  std::int32_t k = 0;
  bool swapped = true;
  while (swapped) {
    swapped = false;
    ++k;
    for (std::int32_t j = 1; j <= n - k; ++j) {
      if (array[j] > array[j + 1]) {
        platform::Exchange(array[j], array[j + 1]);
        swapped = true;
      }
    }
    // The last pass plots too, although it moved nothing.
    PlotPoint(array, PASS_PAUSE_MS);
  }
}

void ShakerSort(ArrayView array, std::int32_t n) {
  // last is never reset: a pass without an exchange leaves it where the
  // previous one put it, and that is what ends the sort.
  std::int32_t lo = 1;
  std::int32_t last = n;
  std::int32_t hi = n - 1;
  do {
    for (std::int32_t j = hi; j >= lo; --j) {
      if (array[j] > array[j + 1]) {
        platform::Exchange(array[j], array[j + 1]);
        last = j;
      }
    }
    lo = last + 1;
    for (std::int32_t j = lo; j <= hi; ++j) {
      if (array[j] > array[j + 1]) {
        platform::Exchange(array[j], array[j + 1]);
        last = j;
      }
    }
    hi = last;
    PlotPoint(array, PASS_PAUSE_MS);
  } while (lo < hi);
}

}  // namespace sortbench
