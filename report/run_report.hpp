#pragma once
// Everything a run's reports are made from: what was measured, its
// statistics, and where and how it was measured.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/change_report.hpp"
#include "report/statistics.hpp"
#include "report/system.hpp"

namespace report {

struct RunContext {
  std::string version;
  std::string compiler;        // "GCC 12.2.0"
  std::string compiler_flags;  // those that build the timed code
  std::string build_type;
  SystemReadings system;  // read before the first entry
  std::optional<LoadAverage> load_at_end;
  std::string date;  // when the run started, ISO 8601 in UTC
  std::int32_t runs = 1;
  std::int32_t repeat_count = 0;   // sort calls per sample
  std::int32_t element_count = 0;  // elements per sort call
  std::string input = "random";    // what every entry sorted (--input)
};

struct RunReport {
  RunContext context;
  std::vector<EntryTimes> entries;
  std::vector<EntryStatistics> statistics;  // one per entry, in the same order
  std::optional<ChangeReport> comparison;   // with --compare
};

// The build's own part of the context: version, compiler, flags, build type.
void FillBuildContext(RunContext& context);

// Seconds since the epoch as ISO 8601 in UTC, "2025-01-31T12:34:56Z".
std::string IsoDate(std::int64_t seconds_since_epoch);

}  // namespace report
