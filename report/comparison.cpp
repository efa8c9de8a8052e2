/*
 * Compares two saved runs entry by entry, and first checks whether their machines were alike
 * enough to compare at all. A live run is turned into the same SavedRun shape by SavedRunOf, so
 * both --compare paths go through CompareSaved. CompareSaved records MachineChange's reasons in
 * not_comparable, fills each entry's median change, Mann-Whitney test, log-shift interval and work
 * change, and only then calls DecideVerdicts, which needs every entry's p for the Holm correction.
 * Afterwards it adds a note when the sample sizes are too small for any change to be clear.
 */
#include "report/comparison.hpp"

#include <algorithm>
#include <cmath>

#include "report/json_format.hpp"
#include "report/number_format.hpp"
#include "report/printable.hpp"
#include "report/text_table.hpp"

namespace report {
namespace {

// Scaled by the core count in MachineChange: on 8 cores, loads must differ by more than 2.0.
constexpr double LOAD_PER_CORE_APART = 0.25;
constexpr double LEAST_CPU_SHARE = 0.90;
// In fractions of the wall time, so 0.05 is 5 points.
constexpr double CPU_SHARE_APART = 0.05;

std::string Number(double value, int decimals) { return Fixed(value, decimals); }

// "+1.5 %", "-0.3 %". Built by appending: GCC 12 warns falsely (-Wrestrict,
// GCC bug 105329) about a short literal put before a std::string.
std::string SignedPercent(double percent) {
  std::string text = percent >= 0 ? "+" : "";
  text += Fixed(percent, 1);
  text += " %";
  return text;
}

// The higher of the run's 1-minute load averages at its start and its end.
std::optional<double> HigherLoad(const SavedRun& run) {
  std::optional<double> higher;
  for (const std::optional<LoadAverage>& load : {run.load_start, run.load_end}) {
    // Element 0 of a LoadAverage is taken as the 1-minute figure. A missing end or start is
    // skipped, so one side alone still yields a value.
    if (load && (!higher || (*load)[0] > *higher)) higher = (*load)[0];
  }
  return higher;
}

// The median over every sample of the thread's processor time over the wall
// time; none where the file holds no processor times, or only zeros (a
// clock that never moved).
std::optional<double> CpuShare(const SavedRun& run) {
  std::vector<double> shares;
  bool moved = false;
  for (const SavedEntry& entry : run.entries) {
    // Skips entries whose processor times do not pair one for one with the wall times, such as
    // files that hold none.
    if (entry.cpu_s.size() != entry.wall_s.size()) continue;
    for (std::size_t i = 0; i < entry.wall_s.size(); ++i) {
      // The negated test also skips zero and NaN wall times, which would otherwise divide to
      // infinity or NaN.
      if (!(entry.wall_s[i] > 0)) continue;
      shares.push_back(entry.cpu_s[i] / entry.wall_s[i]);
      moved = moved || entry.cpu_s[i] > 0;
    }
  }
  // All-zero processor times give shares of 0, which would read as a machine that never ran the
  // thread, so they count as unknown.
  if (shares.empty() || !moved) return std::nullopt;
  return Median(std::move(shares));
}

// Log times, or none when a time is not above zero.
std::optional<std::vector<double>> LogTimes(const std::vector<double>& times) {
  std::vector<double> logs;
  for (const double t : times) {
    // The log of zero or a negative time is not finite, so such a set gets no interval at all.
    if (!(t > 0)) return std::nullopt;
    logs.push_back(std::log(t));
  }
  return logs;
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
  // Pointers to members let one loop read each of the four counts by name.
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
    // No percent exists from a zero count, so any change from 0 is written as "from 0". From 1000
    // to 1031 comparisons, this gives "+3.1 %".
    if (was != 0) {
      const double percent = 100.0 * (static_cast<double>(is) / static_cast<double>(was) - 1);
      change = SignedPercent(percent);
    }
    if (!changes.empty()) changes += ", ";
    changes += std::string(name) + " " + change;
  }
  return changes.empty() ? "" : "work changed: " + changes;
}

std::string MachineChange(const SavedRun& before, const SavedRun& now) {
  std::vector<std::string> changes;
  // A core count of 0 means unknown, so it never counts as a difference.
  if (before.cores > 0 && now.cores > 0 && before.cores != now.cores) {
    changes.push_back("the cores: " + std::to_string(before.cores) + " then " +
                      std::to_string(now.cores));
  }
  const std::optional<double> load_before = HigherLoad(before);
  const std::optional<double> load_now = HigherLoad(now);
  // At least 1, so the load threshold stays positive when both core counts are unknown.
  const int cores = std::max({before.cores, now.cores, 1});
  if (load_before && load_now &&
      std::fabs(*load_now - *load_before) > LOAD_PER_CORE_APART * cores) {
    changes.push_back("the load average: " + Number(*load_before, 2) + " then " +
                      Number(*load_now, 2) + " on " + std::to_string(cores) +
                      (cores == 1 ? " core" : " cores"));
  }
  const std::optional<double> share_before = CpuShare(before);
  const std::optional<double> share_now = CpuShare(now);
  // Either side below 90 % counts even when the two agree: 0.85 and 0.86 are reported, and so are
  // 0.97 and 0.91, which are 6 points apart.
  if (share_before && share_now &&
      (std::min(*share_before, *share_now) < LEAST_CPU_SHARE ||
       std::fabs(*share_now - *share_before) > CPU_SHARE_APART)) {
    changes.push_back("the thread had the processor " + Number(100 * *share_before, 0) +
                      " % then " + Number(100 * *share_now, 0) + " % of the wall time");
  }
  std::string joined;
  for (const std::string& change : changes) joined += (joined.empty() ? "" : "; ") + change;
  return joined;
}

SavedRun SavedRunOf(const RunReport& run) {
  SavedRun saved;
  // CompareSaved tests for this exact path to word its heading as "Compared with".
  saved.path = "this run";
  saved.version = run.context.version;
  saved.date = run.context.date;
  saved.cpu_model = run.context.system.cpu_model;
  saved.runs = run.context.runs;
  saved.format_version = JSON_FORMAT_VERSION;
  saved.cores = run.context.system.cores;
  saved.load_start = run.context.system.load;
  saved.load_end = run.context.load_at_end;
  saved.input = run.context.input;
  for (const EntryTimes& entry : run.entries) {
    SavedEntry item{entry.number, entry.label, {}, {}, entry.counts};
    for (const Sample& sample : entry.samples) {
      item.wall_s.push_back(sample.wall_s);
      // One processor time per sample, so CpuShare's count check passes for a live run.
      item.cpu_s.push_back(sample.cpu_s);
    }
    saved.entries.push_back(std::move(item));
  }
  return saved;
}

ChangeReport CompareSaved(const SavedRun& before, const SavedRun& now, double threshold_percent) {
  ChangeReport report;
  report.method = "saved runs";
  report.before = before.path;
  report.now = now.path;
  report.threshold_percent = threshold_percent;
  report.runs = now.runs;
  // A non-empty reason here makes DecideVerdicts mark every entry not comparable, while the
  // figures below are still filled.
  report.not_comparable = MachineChange(before, now);
  report.heading = (now.path == "this run" ? std::string("Compared with ")
                                            : Printable(now.path) + " compared with ") +
                   Printable(before.path) + " (" + std::to_string(before.runs) +
                   (before.runs == 1 ? " run" : " runs") +
                   (before.date.empty() ? "" : ", " + Printable(before.date)) +
                   (before.cpu_model.empty() ? "" : ", " + Printable(before.cpu_model)) +
                   (before.version.empty() ? "" : ", sortbench " + Printable(before.version)) +
                   "):";
  report.how_to_read =
      "change: of the median; interval: of the shift of the log times; p: Mann-Whitney U\n"
      "test, two-sided, Holm-corrected over the entries. Faster or slower only where\n"
      "p < 0.05 and the interval lies beyond +-" + Fixed(threshold_percent, 1) +
      " %. Two runs at different moments\ncannot tell the code from the machine's state: "
      "see --against.\n";
  // Entries are paired by position, up to the shorter list; number and label come from now.
  for (std::size_t i = 0; i < now.entries.size() && i < before.entries.size(); ++i) {
    const std::vector<double>& after = now.entries[i].wall_s;
    const std::vector<double>& earlier = before.entries[i].wall_s;
    EntryComparison c;
    c.number = now.entries[i].number;
    c.label = now.entries[i].label;
    c.before_median_s = Median(earlier);
    c.now_median_s = Median(after);
    c.change_percent =
        c.before_median_s > 0 ? 100 * (c.now_median_s / c.before_median_s - 1) : 0;
    c.test = MannWhitneyU(after, earlier);
    c.work_change = WorkChange(before.entries[i].counts, now.entries[i].counts);
    const std::optional<std::vector<double>> log_after = LogTimes(after);
    const std::optional<std::vector<double>> log_earlier = LogTimes(earlier);
    if (log_after && log_earlier) {
      const Shift shift = TwoSampleShift(*log_after, *log_earlier);
      if (shift.interval) {
        // The shift is of log times, so its ends are converted into percent of the earlier time.
        c.interval_percent = Interval{PercentOfLogRatio(shift.interval->low),
                                      PercentOfLogRatio(shift.interval->high)};
      }
    }
    report.entries.push_back(c);
  }
  // Called only after every entry is in, since the Holm correction ranks all their p together.
  DecideVerdicts(report);
  // With few samples on either side even two runs that share no value at all
  // stay above the threshold.
  const double n_now = static_cast<double>(now.runs);
  const double n_before = static_cast<double>(before.runs);
  // The z of the most extreme U, where every sample of one side lies beyond the other's, with 0.5
  // as continuity correction. erfc(z / sqrt 2) is its two-sided p, and multiplying by the entries
  // gives Holm's first, strictest step. For 5 and 5 runs, z = 12 / 4.79 = 2.51 and p is about
  // 0.012, so 5 entries give 0.061 and the note is written.
  const double best_z = (n_now * n_before / 2 - 0.5) /
                        std::sqrt(n_now * n_before * (n_now + n_before + 1) / 12);
  if (std::erfc(best_z / std::sqrt(2.0)) * static_cast<double>(report.entries.size()) >=
      SIGNIFICANCE) {
    report.notes.push_back("With " + std::to_string(now.runs) + " and " +
                           std::to_string(before.runs) +
                           " runs no change can be clear over " +
                           std::to_string(report.entries.size()) + " entries.");
  }
  return report;
}

std::vector<EntryComparison> Compare(const RunReport& run, const SavedRun& saved,
                                     double threshold_percent) {
  // The saved file is the earlier side and this run is now.
  return CompareSaved(saved, SavedRunOf(run), threshold_percent).entries;
}

}  // namespace report
