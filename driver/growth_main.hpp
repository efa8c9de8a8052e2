#pragma once
// sortbench --growth: the growth run with its table, exports and chart.
#include "driver/options.hpp"
#include "report/system.hpp"

namespace sortbench {

// Returns the exit status: 1 when a routine sorted wrongly or an output
// could not be written, each told in one line on stderr.
int GrowthMain(const Options& options, const report::SystemFiles& files = {});

}  // namespace sortbench
