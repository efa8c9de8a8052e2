#pragma once
// The routines' plot points.
#include <cstdint>

#include "data/array_view.hpp"
#include "data/sort_data.hpp"

namespace sortbench {

// Kept out of line and marked cold, so that the sort loops keep their values
// in registers across a call that the timed runs never make.
[[gnu::cold, gnu::noinline]] void ShowPlotPoint(ArrayView array, std::int32_t pause_ms);

// Plots only during an entry's shown run.
inline void PlotPoint(ArrayView array, std::int32_t pause_ms) {
  if (PlotWhileSorting == 1) [[unlikely]] ShowPlotPoint(array, pause_ms);
}

}  // namespace sortbench
