#include "report/comparison.hpp"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "report/json_format.hpp"
#include "report/number_format.hpp"
#include "report/text_table.hpp"

namespace report {
namespace {

using nlohmann::json;

std::string Text(const json& value) { return value.is_string() ? value.get<std::string>() : ""; }

[[noreturn]] void NotAnExport(const std::string& path, const std::string& why) {
  throw CompareFailed("cannot compare with " + path + ": it is not a sortbench export (" + why +
                      ")");
}

std::int32_t WholeNumber(const json& object, const char* key, const std::string& path) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) {
    NotAnExport(path, std::string("no whole number \"") + key + "\"");
  }
  return found->get<std::int32_t>();
}

SavedEntry ReadEntry(const json& item, const std::string& path) {
  if (!item.is_object()) NotAnExport(path, "an entry is not an object");
  SavedEntry entry;
  entry.number = WholeNumber(item, "number", path);
  const auto label = item.find("label");
  if (label == item.end() || !label->is_string()) NotAnExport(path, "an entry has no label");
  entry.label = label->get<std::string>();
  const auto wall = item.find("wall_s");
  if (wall == item.end() || !wall->is_array() || wall->empty()) {
    NotAnExport(path, "entry " + std::to_string(entry.number) + " has no wall_s samples");
  }
  for (const json& value : *wall) {
    if (!value.is_number()) {
      NotAnExport(path, "entry " + std::to_string(entry.number) + " has a sample that is no number");
    }
    entry.wall_s.push_back(value.get<double>());
  }
  // The processor times only serve to tell whether the machine was alike:
  // where they do not match the wall times, none are taken.
  const auto cpu = item.find("cpu_s");
  if (cpu != item.end() && cpu->is_array() && cpu->size() == entry.wall_s.size()) {
    for (const json& value : *cpu) {
      if (!value.is_number()) {
        entry.cpu_s.clear();
        break;
      }
      entry.cpu_s.push_back(value.get<double>());
    }
  }
  return entry;
}

std::optional<LoadAverage> ReadLoad(const json& context, const char* key) {
  const auto found = context.find(key);
  if (found == context.end() || !found->is_array() || found->size() != 3) return std::nullopt;
  LoadAverage load{};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!(*found)[i].is_number()) return std::nullopt;
    load[i] = (*found)[i].get<double>();
  }
  return load;
}

constexpr double LOAD_PER_CORE_APART = 0.25;
constexpr double LEAST_CPU_SHARE = 0.90;
constexpr double CPU_SHARE_APART = 0.05;

std::string Number(double value, int decimals) { return Fixed(value, decimals); }

// The higher of the run's 1-minute load averages at its start and its end.
std::optional<double> HigherLoad(const SavedRun& run) {
  std::optional<double> higher;
  for (const std::optional<LoadAverage>& load : {run.load_start, run.load_end}) {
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
    if (entry.cpu_s.size() != entry.wall_s.size()) continue;
    for (std::size_t i = 0; i < entry.wall_s.size(); ++i) {
      if (!(entry.wall_s[i] > 0)) continue;
      shares.push_back(entry.cpu_s[i] / entry.wall_s[i]);
      moved = moved || entry.cpu_s[i] > 0;
    }
  }
  if (shares.empty() || !moved) return std::nullopt;
  return Median(std::move(shares));
}

// Log times, or none when a time is not above zero.
std::optional<std::vector<double>> LogTimes(const std::vector<double>& times) {
  std::vector<double> logs;
  for (const double t : times) {
    if (!(t > 0)) return std::nullopt;
    logs.push_back(std::log(t));
  }
  return logs;
}

}  // namespace

SavedRun ReadSavedRun(const std::string& path, std::int32_t repeat_count,
                      std::int32_t element_count, const std::vector<EntryTimes>& entries) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw CompareFailed("cannot read " + path + ": " + std::strerror(errno));
  std::stringstream content;
  content << file.rdbuf();
  if (file.bad()) throw CompareFailed("cannot read " + path + ": " + std::strerror(errno));

  json document;
  try {
    document = json::parse(content.str());
  } catch (const json::parse_error&) {
    NotAnExport(path, "not JSON");
  }
  if (!document.is_object() || Text(document.value("format", json())) != JSON_FORMAT_NAME) {
    NotAnExport(path, std::string("no \"format\": \"") + JSON_FORMAT_NAME + "\"");
  }
  const std::int32_t version = WholeNumber(document, "format_version", path);
  if (version != JSON_FORMAT_VERSION) {
    throw CompareFailed("cannot compare with " + path + ": its format version is " +
                        std::to_string(version) + ", this sortbench reads version " +
                        std::to_string(JSON_FORMAT_VERSION));
  }
  const auto context = document.find("context");
  if (context == document.end() || !context->is_object()) NotAnExport(path, "no context");

  const std::int32_t saved_repeats = WholeNumber(*context, "repeat_count", path);
  const std::int32_t saved_elements = WholeNumber(*context, "element_count", path);
  if (saved_repeats != repeat_count || saved_elements != element_count) {
    throw CompareFailed("cannot compare with " + path + ": it timed " +
                        std::to_string(saved_repeats) + " sorts of " +
                        std::to_string(saved_elements) + " elements per run, this run " +
                        std::to_string(repeat_count) + " of " + std::to_string(element_count) +
                        " (REPEAT_COUNT and ELEMENT_COUNT must be the same)");
  }

  SavedRun saved;
  saved.path = path;
  saved.version = Text(context->value("version", json()));
  saved.date = Text(context->value("date", json()));
  saved.cpu_model = Text(context->value("cpu_model", json()));
  saved.runs = WholeNumber(*context, "runs", path);
  saved.format_version = version;
  const auto cores = context->find("cores");
  if (cores != context->end() && cores->is_number_integer()) saved.cores = cores->get<int>();
  saved.load_start = ReadLoad(*context, "load_average_start");
  saved.load_end = ReadLoad(*context, "load_average_end");
  const auto items = document.find("entries");
  if (items == document.end() || !items->is_array()) NotAnExport(path, "no entries");
  for (const json& item : *items) saved.entries.push_back(ReadEntry(item, path));

  if (saved.entries.size() != entries.size()) {
    throw CompareFailed("cannot compare with " + path + ": it holds " +
                        std::to_string(saved.entries.size()) + " entries, this run " +
                        std::to_string(entries.size()));
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (saved.entries[i].number != entries[i].number || saved.entries[i].label != entries[i].label) {
      throw CompareFailed("cannot compare with " + path + ": its entry " +
                          std::to_string(saved.entries[i].number) + " is \"" +
                          saved.entries[i].label + "\", this run's entry " +
                          std::to_string(entries[i].number) + " \"" + entries[i].label + "\"");
    }
  }
  return saved;
}

std::string MachineChange(const SavedRun& before, const SavedRun& now) {
  std::vector<std::string> changes;
  if (before.cores > 0 && now.cores > 0 && before.cores != now.cores) {
    changes.push_back("the cores: " + std::to_string(before.cores) + " then " +
                      std::to_string(now.cores));
  }
  const std::optional<double> load_before = HigherLoad(before);
  const std::optional<double> load_now = HigherLoad(now);
  const int cores = std::max({before.cores, now.cores, 1});
  if (load_before && load_now &&
      std::fabs(*load_now - *load_before) > LOAD_PER_CORE_APART * cores) {
    changes.push_back("the load average: " + Number(*load_before, 2) + " then " +
                      Number(*load_now, 2) + " on " + std::to_string(cores) +
                      (cores == 1 ? " core" : " cores"));
  }
  const std::optional<double> share_before = CpuShare(before);
  const std::optional<double> share_now = CpuShare(now);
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
  saved.path = "this run";
  saved.version = run.context.version;
  saved.date = run.context.date;
  saved.cpu_model = run.context.system.cpu_model;
  saved.runs = run.context.runs;
  saved.format_version = JSON_FORMAT_VERSION;
  saved.cores = run.context.system.cores;
  saved.load_start = run.context.system.load;
  saved.load_end = run.context.load_at_end;
  for (const EntryTimes& entry : run.entries) {
    SavedEntry item{entry.number, entry.label, {}, {}};
    for (const Sample& sample : entry.samples) {
      item.wall_s.push_back(sample.wall_s);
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
  report.not_comparable = MachineChange(before, now);
  report.heading = (now.path == "this run" ? std::string("Compared with ")
                                            : now.path + " compared with ") +
                   before.path + " (" + std::to_string(before.runs) +
                   (before.runs == 1 ? " run" : " runs") +
                   (before.date.empty() ? "" : ", " + before.date) +
                   (before.cpu_model.empty() ? "" : ", " + before.cpu_model) +
                   (before.version.empty() ? "" : ", sortbench " + before.version) + "):";
  report.how_to_read =
      "change: of the median; interval: of the shift of the log times; p: Mann-Whitney U\n"
      "test, two-sided, Holm-corrected over the entries. Faster or slower only where\n"
      "p < 0.05 and the interval lies beyond +-" + Fixed(threshold_percent, 1) +
      " %. Two runs at different moments\ncannot tell the code from the machine's state: "
      "see --against.\n";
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
    const std::optional<std::vector<double>> log_after = LogTimes(after);
    const std::optional<std::vector<double>> log_earlier = LogTimes(earlier);
    if (log_after && log_earlier) {
      const Shift shift = TwoSampleShift(*log_after, *log_earlier);
      if (shift.interval) {
        c.interval_percent = Interval{PercentOfLogRatio(shift.interval->low),
                                      PercentOfLogRatio(shift.interval->high)};
      }
    }
    report.entries.push_back(c);
  }
  DecideVerdicts(report);
  // With few samples on either side even two runs that share no value at all
  // stay above the threshold.
  const double n_now = static_cast<double>(now.runs);
  const double n_before = static_cast<double>(before.runs);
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
  return CompareSaved(saved, SavedRunOf(run), threshold_percent).entries;
}

}  // namespace report
