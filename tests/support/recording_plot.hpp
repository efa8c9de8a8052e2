#pragma once
// Stands in for the drawing PlotArray in the routines' tests: every call is
// kept with its pause and a copy of the array as it stood.
#include <cstdint>
#include <vector>

#include "data/array_view.hpp"

namespace sortbench::testing {

struct PlotRecord {
  std::int32_t pause_ms;
  std::vector<std::int32_t> elements;  // element i at [i - 1]
};

// Cleared by ResetPlots, which also sets PlotWhileSorting to the given value.
const std::vector<PlotRecord>& RecordedPlots();
void ResetPlots(std::int32_t plot_while_sorting = 1);

}  // namespace sortbench::testing
