#pragma once
// Sorts that exchange out-of-order neighbours, one pass after another.
// Each sorts elements 1..n ascending in place; equal neighbours never move.
#include <cstdint>

#include "data/array_view.hpp"

namespace sortbench {

// n - 1 passes, each one pair shorter, with no early exit.
void BubbleSort(ArrayView array, std::int32_t n);

// Backward then forward passes, narrowing both ends to the last exchange.
void ShakerSort(ArrayView array, std::int32_t n);

// Like BubbleSort, but stops after the first pass without an exchange.
void BubbleSort2(ArrayView array, std::int32_t n);

}  // namespace sortbench
