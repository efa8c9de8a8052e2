#pragma once
// The selection and insertion sorts' one source, for any element access
// (sorts/element_access.hpp).
#include <cstdint>

#include "sorts/element_access.hpp"
#include "sorts/plot_point.hpp"

// Internal to each unit that includes it: every unit compiles its own copy
// with its own flags (exchange_sorts.cpp's differ). The timed unit's entry
// points are their ArrayView instantiations themselves, under their own names.
namespace sortbench::generic {
namespace {

inline constexpr std::int32_t FRONT_PASS_PAUSE_MS = 10;

template <typename Array>
void SelectionSort(Array array, std::int32_t n) {
  for (std::int32_t i = 1; i <= n - 1; ++i) {
    std::int32_t k = i;
    ElementValue<Array> smallest = array[i];
    for (std::int32_t j = i + 1; j <= n; ++j) {
      // Strict, so of several equal smallest values the first is taken.
      if (array[j] < smallest) {
        smallest = array[j];
        k = j;
      }
    }
    // Both stores happen even when k == i: a pass costs the same whether or
    // not its element was already in place.
    array[k] = array[i];
    array[i] = smallest;
    PlotPoint(array, FRONT_PASS_PAUSE_MS);
  }
}

template <typename Array>
void InsertSort(Array array, std::int32_t n) {
  for (std::int32_t i = 2; i <= n; ++i) {
    const ElementValue<Array> held = array[i];
    std::int32_t j = i - 1;
    // Strict, so the held value stops behind an equal one and equal values
    // keep their order.
    while (j >= 1 && held < array[j]) {
      array[j + 1] = array[j];
      --j;
    }
    array[j + 1] = held;
    PlotPoint(array, FRONT_PASS_PAUSE_MS);
  }
}

}  // namespace
}  // namespace sortbench::generic
