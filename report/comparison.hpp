#pragma once
// This run against an earlier one saved with --export-json, or two saved runs
// against each other: per entry the change of the median, the interval of
// the shift and a rank test of the two sets of samples, once the two
// machines are known to have been alike.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <optional>

#include "report/change_report.hpp"
#include "report/run_report.hpp"

namespace report {

// What() is one line for the user.
class CompareFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SavedEntry {
  std::int32_t number = 0;
  std::string label;
  std::vector<double> wall_s;
  std::vector<double> cpu_s;  // the same length as wall_s, or empty where the file has none
};

struct SavedRun {
  std::string path;
  std::string version;
  std::string date;
  std::string cpu_model;
  std::int32_t runs = 0;
  std::int32_t format_version = 0;
  int cores = 0;  // 0 where unknown
  std::optional<LoadAverage> load_start, load_end;
  std::vector<SavedEntry> entries;
};

// Reads an export and checks that it was made by sortbench and can be set
// beside this run: the same calls per sample and elements per call, and the
// same entries. Throws CompareFailed.
SavedRun ReadSavedRun(const std::string& path, std::int32_t repeat_count,
                      std::int32_t element_count, const std::vector<EntryTimes>& entries);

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
