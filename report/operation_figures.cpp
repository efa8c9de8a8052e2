/*
 * Derives report figures from an entry's totals: an average per sort call, nanoseconds per
 * comparison, and a note naming an input other than the default.
 */
#include "report/operation_figures.hpp"

namespace report {

double PerCall(std::int64_t total, std::int32_t calls) {
  // Zero calls gives 0 instead of dividing by zero.
  return calls > 0 ? static_cast<double>(total) / calls : 0;
}

std::optional<double> NsPerComparison(const EntryTimes& entry, const EntryStatistics& s) {
  if (!entry.counts || entry.counts->comparisons <= 0 || entry.baseline) return std::nullopt;
  return s.net_s * 1e9 / static_cast<double>(entry.counts->comparisons);
}

std::string InputNote(const RunContext& context) {
  return context.input == "random" ? "" : " on the input " + context.input;
}

}  // namespace report
