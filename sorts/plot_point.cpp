/*
 * Holds the cold plot call's out-of-line body, which hands straight to PlotArray.
 */
#include "sorts/plot_point.hpp"

#include "data/plot.hpp"

namespace sortbench {

void ShowPlotPoint(ArrayView array, std::int32_t pause_ms) { PlotArray(array, pause_ms); }

}  // namespace sortbench
