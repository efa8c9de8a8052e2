#pragma once
// This run against an earlier one saved with --export-json: per entry the
// change of the median and a rank test of the two sets of samples.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "report/change_statistics.hpp"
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
};

struct SavedRun {
  std::string path;
  std::string version;
  std::string date;
  std::string cpu_model;
  std::int32_t runs = 0;
  std::vector<SavedEntry> entries;
};

// Reads an export and checks that it was made by sortbench and can be set
// beside this run: the same calls per sample and elements per call, and the
// same entries. Throws CompareFailed.
SavedRun ReadSavedRun(const std::string& path, std::int32_t repeat_count,
                      std::int32_t element_count, const std::vector<EntryTimes>& entries);

struct EntryComparison {
  double before_median_s = 0;
  double now_median_s = 0;
  double change_percent = 0;  // of the earlier median
  RankTest test;              // this run's samples against the earlier ones
  Verdict verdict = Verdict::NO_CLEAR_CHANGE;
};

// One per entry of run, in its order. A verdict other than no clear change
// needs p < SIGNIFICANCE; its direction is that of the ranks.
std::vector<EntryComparison> Compare(const RunReport& run, const SavedRun& saved);

std::string ComparisonTable(const RunReport& run, const SavedRun& saved,
                            const std::vector<EntryComparison>& comparisons);

}  // namespace report
