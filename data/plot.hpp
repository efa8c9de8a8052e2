#pragma once
#include <cstdint>

#include "data/array_view.hpp"

namespace sortbench {

// Pixel (i, element i) for every element, after wiping the plot square
// (0, 0)-(ELEMENT_COUNT, ELEMENT_COUNT); then pauses. Does nothing at all,
// pause included, while ShowPlots is 0, or once the user has cut the shown
// run short (platform/controls.hpp).
void PlotArray(ArrayView array, std::int32_t pause_ms);

}  // namespace sortbench
