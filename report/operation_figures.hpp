#pragma once
// The counts of an entry as every report shows them: per sort call, and the
// time per comparison.
#include <cstdint>
#include <optional>
#include <string>

#include "report/run_report.hpp"

namespace report {

// total over calls sort calls, per call.
double PerCall(std::int64_t total, std::int32_t calls);

// The entry's net median per comparison, in ns; none without comparisons.
// net_s and the counts both cover the first sample's sorts.
std::optional<double> NsPerComparison(const EntryTimes& entry, const EntryStatistics& s);

// "", or " on the input NAME" for an input other than the default.
std::string InputNote(const RunContext& context);

}  // namespace report
