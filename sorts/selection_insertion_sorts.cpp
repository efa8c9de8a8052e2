#include "sorts/selection_insertion_sorts.hpp"

#include "sorts/plot_point.hpp"


namespace sortbench {
namespace {

constexpr std::int32_t PASS_PAUSE_MS = 10;

}  // namespace

void SelectionSort(ArrayView array, std::int32_t n) {
  for (std::int32_t i = 1; i <= n - 1; ++i) {
    std::int32_t k = i;
    std::int32_t smallest = array[i];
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
    PlotPoint(array, PASS_PAUSE_MS);
  }
}

void InsertSort(ArrayView array, std::int32_t n) {
  for (std::int32_t i = 2; i <= n; ++i) {
    const std::int32_t held = array[i];
    std::int32_t j = i - 1;
    // Strict, so the held value stops behind an equal one and equal values
    // keep their order.
    while (j >= 1 && held < array[j]) {
      array[j + 1] = array[j];
      --j;
    }
    array[j + 1] = held;
    PlotPoint(array, PASS_PAUSE_MS);
  }
}

}  // namespace sortbench
