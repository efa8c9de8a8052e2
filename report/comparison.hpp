#pragma once
// This run against an earlier one saved with --export-json: per entry the
// change of the median and a rank test of the two sets of samples.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "report/run_report.hpp"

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
  std::vector<double> cpu_s;   // as many, each finite and >= 0; none from a browser
  std::optional<sortbench::OperationCounts> counts;  // none in a version 1 file
};

struct SavedRun {
  std::string path;
  std::int32_t format_version = 0;
  std::string version;
  std::string date;
  std::string cpu_model;
  int cores = 0;
  std::optional<LoadAverage> load_start, load_end;
  std::int32_t runs = 0;  // the samples of each entry, as many for all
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

inline constexpr double SIGNIFICANCE = 0.05;

enum class Verdict { FASTER, SLOWER, NO_CLEAR_CHANGE };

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
