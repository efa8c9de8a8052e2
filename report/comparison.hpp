#pragma once
// This run against an earlier one saved with --export-json, or two saved runs
// against each other: per entry the change of the median, the interval of
// the shift and a rank test of the two sets of samples, once the two
// machines are known to have been alike.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "report/change_report.hpp"
#include "report/run_report.hpp"
#include "sorts/operation_counts.hpp"

namespace report {

// What() is one line for the user.
class CompareFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The strings are as the file holds them: show them through Printable().
struct SavedEntry {
  std::int32_t number = 0;
  std::string label;
  std::vector<double> wall_s;  // each a positive, normal number
  std::vector<double> cpu_s;   // as many, or none where the file has none (a browser's)
  std::optional<sortbench::OperationCounts> counts;  // none in a version 1 file
};

struct SavedRun {
  std::string path;
  std::int32_t format_version = 0;
  std::string version;
  std::string date;
  std::string cpu_model;
  std::int32_t runs = 0;  // the samples of each entry, as many for all
  int cores = 0;  // 0 where unknown
  std::optional<LoadAverage> load_start, load_end;
  std::string input = "random";  // a version 1 file timed the default
  std::vector<SavedEntry> entries;
};

// The largest --compare file read: five times an export of --runs 1000
// (0.76 MB), while the worst JSON of this size parses in about 170 MB.
inline constexpr std::size_t SAVED_RUN_MAX_BYTES = 4 << 20;

// Reads an export and checks that it was made by sortbench and can be set
// beside this run: the same calls per sample and elements per call, and the
// same entries. Refuses, before reading it whole, what is no regular file
// or pipe and what is larger than SAVED_RUN_MAX_BYTES; never waits for a
// FIFO that no one writes. Throws CompareFailed, with one line that names
// the file and the reason.
SavedRun ReadSavedRun(const std::string& path, std::int32_t repeat_count,
                      std::int32_t element_count, const std::vector<EntryTimes>& entries);

// Throws CompareFailed when the saved run sorted another input than this one.
void CheckSameInput(const SavedRun& saved, const std::string& input);

// "work changed: comparisons +3.1 %, writes -2.0 %" when a count differs:
// counts are exact, so any change is the method's, not the machine's. Empty
// when the counts agree or one side has none.
std::string WorkChange(const std::optional<sortbench::OperationCounts>& before,
                       const std::optional<sortbench::OperationCounts>& now);

// Why the two runs' machines were not alike enough for their times to be
// compared, naming each figure that differs: the cores, the load average
// (the higher of start and end, a quarter of a load per core apart), the
// share of the wall time that the thread had the processor (the median over
// every sample: below 90 % in either, or 5 points apart). Empty when they
// were alike, or when neither file tells.
std::string MachineChange(const SavedRun& before, const SavedRun& now);

// This run as its export would read back.
SavedRun SavedRunOf(const RunReport& run);

// now against before, entry by entry, in now's order. The change is of the
// median; the interval that of the Hodges-Lehmann shift of the log times;
// the test Mann-Whitney's, two-sided. Verdicts as DecideVerdicts gives them.
ChangeReport CompareSaved(const SavedRun& before, const SavedRun& now, double threshold_percent);

// The entries of CompareSaved(saved, this run).
std::vector<EntryComparison> Compare(const RunReport& run, const SavedRun& saved,
                                     double threshold_percent = 2);

}  // namespace report
