/*
 * Keeps every plot in one file-local vector. PlotArray appends to it, RecordedPlots hands it out
 * by reference, and ResetPlots empties it between runs.
 */
#include "support/recording_plot.hpp"

#include "data/plot.hpp"
#include "data/sort_data.hpp"

namespace sortbench {
namespace {

std::vector<testing::PlotRecord> g_plots;

}  // namespace

void PlotArray(ArrayView array, std::int32_t pause_ms) {
  testing::PlotRecord record{pause_ms, {}};
  record.elements.reserve(static_cast<std::size_t>(array.LastIndex()));
  // Index 0 is never copied. A LastIndex of 0 still records the pause, with an empty copy.
  for (std::int32_t i = 1; i <= array.LastIndex(); ++i) record.elements.push_back(array[i]);
  g_plots.push_back(std::move(record));
}

namespace testing {

const std::vector<PlotRecord>& RecordedPlots() { return g_plots; }

void ResetPlots(std::int32_t plot_while_sorting) {
  g_plots.clear();
  PlotWhileSorting = plot_while_sorting;
}

}  // namespace testing
}  // namespace sortbench
