#pragma once
// A comparison of two sets of times, entry by entry, in every form a user
// can ask for: the table on stdout and the JSON, CSV and Markdown exports.
// Both ways of comparing (two programs in alternating rounds, or two saved
// runs) fill the same figures; each form only lays them out.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/change_statistics.hpp"
#include "report/statistics.hpp"

namespace report {

struct EntryComparison {
  std::int32_t number = 0;
  std::string label;
  double before_median_s = 0;
  double now_median_s = 0;
  double change_percent = 0;                 // the estimated change, of the earlier time
  std::optional<Interval> interval_percent;  // its 95 % interval, where one can be had
  RankTest test;          // p: the entry's own test; u and z for two saved runs only
  double adjusted_p = 1;  // p after Holm-Bonferroni over every entry
  Verdict verdict = Verdict::NO_CLEAR_CHANGE;
  // "work changed: comparisons +3.1 %" where the exact counts differ, which
  // needs no statistics; empty where they agree or one side has none.
  std::string work_change;
};

struct ChangeReport {
  std::string method;  // "rounds" (--against) or "saved runs" (--compare)
  std::string before;  // what the earlier or other times are: a path or a program
  std::string now;     // and this side's
  std::string before_column = "before ms";
  std::string now_column = "now ms";
  std::string heading;      // the line above the table
  std::string how_to_read;  // the lines that say what the columns are
  double threshold_percent = 2;
  std::int32_t rounds = 0;     // of --against; 0 for saved runs
  std::int32_t runs = 0;       // per side (per round, for --against)
  std::string not_comparable;  // why the two cannot be compared; empty when they can
  std::vector<EntryComparison> entries;
  std::vector<std::string> notes;  // lines under the table
};

// Fills adjusted_p over all entries and each verdict from the interval, the
// threshold and the corrected test; every verdict is not comparable when
// report.not_comparable says why.
void DecideVerdicts(ChangeReport& report);

std::string ChangeTable(const ChangeReport& report);

// A document of its own (for --against and two saved runs); the same object
// is the "comparison" member of a run's JSON export.
std::string ChangeJsonDocument(const ChangeReport& report);
std::string ChangeCsv(const ChangeReport& report);
std::string ChangeMarkdown(const ChangeReport& report);

}  // namespace report
