#pragma once
// The gap sorts' one source, for any element access (sorts/element_access.hpp).
#include <array>
#include <cstdint>

#include "sorts/element_access.hpp"
#include "sorts/plot_point.hpp"

// Internal to each unit that includes it: every unit compiles its own copy
// with its own flags (exchange_sorts.cpp's differ). The timed unit's entry
// points are their ArrayView instantiations themselves, under their own names.
namespace sortbench::generic {
namespace {

// ShellSort plots once per pass, and there are only a handful of passes, so
// each picture is held long enough to be looked at.
inline constexpr std::int32_t SHELL_PASS_PAUSE_MS = 300;
// The other two plot per position: hundreds of pictures a pass.
inline constexpr std::int32_t POSITION_PAUSE_MS = 1;

// The same gaps for every n; those larger than n make passes with no positions.
inline constexpr std::array<std::int32_t, 5> SHELL2_GAPS = {9, 5, 3, 2, 1};

template <typename Array>
void ShellSort(Array array, std::int32_t n) {
  // The halving comes before each pass, so n itself is never a gap and n <= 1
  // makes no pass at all.
  for (std::int32_t gap = n / 2; gap > 0; gap /= 2) {
    for (std::int32_t i = 1; i <= n - gap; ++i) {
      // Equal pairs are exchanged too, and the walk goes on past them.
      for (std::int32_t j = i; j >= 1 && array[j] >= array[j + gap]; j -= gap) {
        ExchangeElements(array[j], array[j + gap]);
      }
    }
    PlotPoint(array, SHELL_PASS_PAUSE_MS);
  }
}

template <typename Array>
void ShellSort2(Array array, std::int32_t n) {
  for (const std::int32_t gap : SHELL2_GAPS) {
    // Starting at gap rather than gap + 1 adds one position per pass that
    // stores its element back in place; it still counts as a step and plots.
    for (std::int32_t i = gap; i <= n; ++i) {
      const ElementValue<Array> held = array[i];
      std::int32_t j = i - gap;
      while (j >= 1 && held < array[j]) {
        array[j + gap] = array[j];
        j -= gap;
      }
      array[j + gap] = held;
      PlotPoint(array, POSITION_PAUSE_MS);
    }
  }
}

template <typename Array>
void FastSort(Array array, std::int32_t lo, std::int32_t hi) {
  // The first gap is half of lo + hi, not of the range's length: for a range
  // that starts above 1 the first passes may have no positions at all.
  std::int32_t gap = lo + hi;
  do {
    gap /= 2;
    for (std::int32_t i = lo; i <= hi - gap; ++i) {
      if (array[i] <= array[i + gap]) continue;
      ExchangeElements(array[i], array[i + gap]);
      for (std::int32_t p = i - gap; p >= lo && array[p] > array[p + gap]; p -= gap) {
        ExchangeElements(array[p], array[p + gap]);
      }
      // Only positions that moved something are worth a picture.
      PlotPoint(array, POSITION_PAUSE_MS);
    }
  } while (gap > 1);
}

}  // namespace
}  // namespace sortbench::generic
