#pragma once
// What a run reports beyond its screen when the options ask for it: the
// warnings about a noisy machine before the first entry, and after the last
// the table of statistics on stdout, the exports, the chart and the
// comparison with an earlier run.
#include <optional>
#include <string>
#include <vector>

#include "driver/options.hpp"
#include "report/comparison.hpp"
#include "report/run_report.hpp"
#include "report/system.hpp"

namespace sortbench {

class RunReports {
 public:
  // files: where the machine's readings come from.
  explicit RunReports(const Options& options, report::SystemFiles files = {});

  // Before the first entry: checks that every output can be written and
  // reads the file to compare with, then warns of noise. False, after one
  // line on stderr, when the run could not give what was asked.
  bool Prepare();

  // After the last entry: prints and writes everything asked for. Returns
  // the exit status: 1 when something could not be written, each failure
  // told in one line on stderr.
  int Finish(std::vector<report::EntryTimes> times);

 private:
  const Options options_;
  const report::SystemFiles files_;
  report::RunContext context_;
  std::optional<report::SavedRun> saved_;
};

}  // namespace sortbench
