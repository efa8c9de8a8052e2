#pragma once
// The growth run's input of any size: the values 1..n shuffled as the
// benchmark's own array is, by n exchanges of two elements that two draws
// of the program's random source pick.
#include <cstdint>

#include "data/array_view.hpp"

namespace sortbench {

// The element index 1..n that a uniform draw in [0, 1) picks. A draw is a
// multiple of 2^-32 below 1, so for n up to 2^21 draw * n is exact and its
// floor lies in 0..n - 1.
std::int32_t IndexForDraw(double draw, std::int32_t n);

// Elements 1..LastIndex() set to 1..n, then n exchanges: 2n draws.
void FillRandomInput(ArrayView array);

}  // namespace sortbench
