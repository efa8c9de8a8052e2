#pragma once
// The run's statistics in each of the forms a user can ask for. Each only
// formats what Summarise worked out; none computes a figure of its own.
#include <string>

#include "report/run_report.hpp"

namespace report {

// The table on standard output: an entry a row, times in milliseconds.
std::string SummaryTable(const RunReport& run);

// After the entries (--counts): an entry a row, what its routine did per
// sort call, and the time per comparison.
std::string CountsTable(const RunReport& run);

// Every sample and figure and the context; the schema is in the README.
std::string JsonExport(const RunReport& run);

// A header line, then an entry a row; times in seconds.
std::string CsvExport(const RunReport& run);

// A Markdown table, times in milliseconds.
std::string MarkdownExport(const RunReport& run);

// A horizontal bar per entry of its net median, with the min-max range as a
// whisker and the CPU-time median as a mark.
std::string SvgChart(const RunReport& run);

}  // namespace report
