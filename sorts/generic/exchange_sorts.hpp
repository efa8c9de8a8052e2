#pragma once
// The exchange sorts' one source, for any element access (sorts/element_access.hpp).
#include <cstdint>

#include "sorts/element_access.hpp"
#include "sorts/plot_point.hpp"

// Internal to each unit that includes it: every unit compiles its own copy
// with its own flags (exchange_sorts.cpp's differ). The timed unit's entry
// points are their ArrayView instantiations themselves, under their own names.
namespace sortbench::generic {
namespace {

inline constexpr std::int32_t EXCHANGE_PASS_PAUSE_MS = 10;

template <typename Array>
void BubbleSort(Array array, std::int32_t n) {
  for (std::int32_t i = 1; i <= n - 1; ++i) {
    for (std::int32_t j = 1; j <= n - i; ++j) {
      if (array[j] > array[j + 1]) ExchangeElements(array[j], array[j + 1]);
    }
    PlotPoint(array, EXCHANGE_PASS_PAUSE_MS);
  }
}

template <typename Array>
void BubbleSort2(Array array, std::int32_t n) {
  std::int32_t k = 0;
  bool swapped = true;
  while (swapped) {
    swapped = false;
    ++k;
    for (std::int32_t j = 1; j <= n - k; ++j) {
      if (array[j] > array[j + 1]) {
        ExchangeElements(array[j], array[j + 1]);
        swapped = true;
      }
    }
    // The last pass plots too, although it moved nothing.
    PlotPoint(array, EXCHANGE_PASS_PAUSE_MS);
  }
}

template <typename Array>
void ShakerSort(Array array, std::int32_t n) {
  // last is never reset: a pass without an exchange leaves it where the
  // previous one put it, and that is what ends the sort.
  std::int32_t lo = 1;
  std::int32_t last = n;
  std::int32_t hi = n - 1;
  do {
    for (std::int32_t j = hi; j >= lo; --j) {
      if (array[j] > array[j + 1]) {
        ExchangeElements(array[j], array[j + 1]);
        last = j;
      }
    }
    lo = last + 1;
    for (std::int32_t j = lo; j <= hi; ++j) {
      if (array[j] > array[j + 1]) {
        ExchangeElements(array[j], array[j + 1]);
        last = j;
      }
    }
    hi = last;
    PlotPoint(array, EXCHANGE_PASS_PAUSE_MS);
  } while (lo < hi);
}

}  // namespace
}  // namespace sortbench::generic
