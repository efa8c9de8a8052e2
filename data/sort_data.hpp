#pragma once
// The one test array that every routine sorts, and the two flags that decide
// whether anything is plotted.
#include <cstdint>

#include "data/array_view.hpp"

namespace sortbench {

inline constexpr std::int32_t ELEMENT_COUNT = 460;

// Elements 1 to ELEMENT_COUNT, all zero at start.
extern const ArrayView SortData;

// 0 when the first argument is "-g"; read only by PlotArray.
extern std::int32_t ShowPlots;
// 1 only during an entry's shown run; tested by the routines at their plot points.
extern std::int32_t PlotWhileSorting;

// Writes "Creating Array" on the bottom row, then sets element i to i.
void FillArray(ArrayView array);

// ELEMENT_COUNT exchanges of two elements picked by two uniform draws each.
void ShuffleArray(ArrayView array);

// The element index 1..ELEMENT_COUNT that a uniform draw in [0, 1) picks.
std::int32_t IndexForDraw(double draw);

}  // namespace sortbench
