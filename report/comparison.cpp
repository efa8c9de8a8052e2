#include "report/comparison.hpp"

#include <cmath>

#include "report/number_format.hpp"
#include "report/printable.hpp"
#include "report/text_table.hpp"

namespace report {

namespace {

// "+1.5 %", "-0.3 %". Built by appending: GCC 12 warns falsely (-Wrestrict,
// GCC bug 105329) about a short literal put before a std::string.
std::string SignedPercent(double percent) {
  std::string text = percent >= 0 ? "+" : "";
  text += Fixed(percent, 1);
  text += " %";
  return text;
}

}  // namespace

void CheckSameInput(const SavedRun& saved, const std::string& input) {
  if (saved.input == input) return;
  throw CompareFailed("cannot compare with " + Printable(saved.path) + ": it sorted the input \"" +
                      Printable(saved.input) + "\", this run \"" + input +
                      "\" (give the same --input)");
}

std::string WorkChange(const std::optional<sortbench::OperationCounts>& before,
                       const std::optional<sortbench::OperationCounts>& now) {
  if (!before || !now) return "";
  const std::pair<const char*, std::int64_t sortbench::OperationCounts::*> kinds[] = {
      {"comparisons", &sortbench::OperationCounts::comparisons},
      {"exchanges", &sortbench::OperationCounts::exchanges},
      {"writes", &sortbench::OperationCounts::writes},
      {"working bytes", &sortbench::OperationCounts::working_bytes},
  };
  std::string changes;
  for (const auto& [name, field] : kinds) {
    const std::int64_t was = (*before).*field;
    const std::int64_t is = (*now).*field;
    if (was == is) continue;
    std::string change = "from 0";
    if (was != 0) {
      const double percent = 100.0 * (static_cast<double>(is) / static_cast<double>(was) - 1);
      change = SignedPercent(percent);
    }
    if (!changes.empty()) changes += ", ";
    changes += std::string(name) + " " + change;
  }
  return changes.empty() ? "" : "work changed: " + changes;
}

std::vector<EntryComparison> Compare(const RunReport& run, const SavedRun& saved) {
  std::vector<EntryComparison> comparisons;
  for (std::size_t i = 0; i < run.entries.size(); ++i) {
    std::vector<double> now;
    for (const Sample& sample : run.entries[i].samples) now.push_back(sample.wall_s);
    const std::vector<double>& before = saved.entries[i].wall_s;
    EntryComparison c;
    c.before_median_s = Median(before);
    c.now_median_s = Median(now);
    c.change_percent =
        c.before_median_s > 0 ? 100 * (c.now_median_s / c.before_median_s - 1) : 0;
    c.test = MannWhitneyU(now, before);
    if (c.test.p < SIGNIFICANCE) {
      const double middle = static_cast<double>(now.size() * before.size()) / 2;
      c.verdict = c.test.u < middle ? Verdict::FASTER : Verdict::SLOWER;
    }
    comparisons.push_back(c);
  }
  return comparisons;
}

std::string ComparisonTable(const RunReport& run, const SavedRun& saved,
                            const std::vector<EntryComparison>& comparisons) {
  std::string text = "\nCompared with " + Printable(saved.path) + " (" +
                     std::to_string(saved.runs) + (saved.runs == 1 ? " run" : " runs") +
                     (saved.date.empty() ? "" : ", " + Printable(saved.date)) +
                     (saved.cpu_model.empty() ? "" : ", " + Printable(saved.cpu_model)) +
                     (saved.version.empty() ? "" : ", sortbench " + Printable(saved.version)) +
                     "):\n";
  text += "change: of the median; p: Mann-Whitney U test, two-sided, of the two runs'\n"
          "samples; a change is clear at p < 0.05.\n";
  TextTable table;
  table.header = {"#", "entry", "before ms", "now ms", "change", "p", "verdict"};
  table.left_aligned = {false, true, false, false, false, false, true};
  for (std::size_t i = 0; i < comparisons.size(); ++i) {
    const EntryComparison& c = comparisons[i];
    const char* verdict = c.verdict == Verdict::FASTER   ? "faster"
                          : c.verdict == Verdict::SLOWER ? "slower"
                                                         : "no clear change";
    const std::string work = WorkChange(saved.entries[i].counts, run.entries[i].counts);
    table.rows.push_back({std::to_string(run.entries[i].number), run.entries[i].label,
                          Fixed(c.before_median_s * 1e3, 3), Fixed(c.now_median_s * 1e3, 3),
                          SignedPercent(c.change_percent), Fixed(c.test.p, 3),
                          std::string(verdict) + (work.empty() ? "" : "; " + work)});
  }
  text += table.Render();
  // With few samples on either side even two runs that share no value at all
  // stay above the threshold.
  const double n_now = static_cast<double>(run.context.runs);
  const double n_before = static_cast<double>(saved.runs);
  const double best_z = (n_now * n_before / 2 - 0.5) /
                        std::sqrt(n_now * n_before * (n_now + n_before + 1) / 12);
  if (std::erfc(best_z / std::sqrt(2.0)) >= SIGNIFICANCE) {
    text += "With " + std::to_string(run.context.runs) + " and " + std::to_string(saved.runs) +
            " runs no change can be clear; 4 runs on each side are enough.\n";
  }
  return text;
}

}  // namespace report
