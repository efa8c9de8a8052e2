#include "report/comparison.hpp"

#include <cerrno>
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

std::optional<sortbench::OperationCounts> ReadCounts(const json& item, const std::string& path) {
  const auto counts = item.find("counts");
  if (counts == item.end() || counts->is_null()) return std::nullopt;
  if (!counts->is_object()) NotAnExport(path, "an entry's counts are not an object");
  const auto count = [&](const char* key) -> std::int64_t {
    const auto found = counts->find(key);
    if (found == counts->end() || !found->is_number_integer() || found->get<std::int64_t>() < 0) {
      NotAnExport(path, std::string("an entry's count \"") + key + "\" is no whole number");
    }
    return found->get<std::int64_t>();
  };
  return sortbench::OperationCounts{count("comparisons"), count("exchanges"), count("writes"),
                                    count("working_bytes")};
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
  entry.counts = ReadCounts(item, path);
  return entry;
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
  // Version 1 differs only in what it lacks: the input and the counts.
  if (version != 1 && version != JSON_FORMAT_VERSION) {
    throw CompareFailed("cannot compare with " + path + ": its format version is " +
                        std::to_string(version) + ", this sortbench reads versions 1 to " +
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
  if (version >= 2) {
    const auto input = context->find("input");
    if (input == context->end() || !input->is_string()) NotAnExport(path, "no input");
    saved.input = input->get<std::string>();
  }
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

void CheckSameInput(const SavedRun& saved, const std::string& input) {
  if (saved.input == input) return;
  throw CompareFailed("cannot compare with " + saved.path + ": it sorted the input \"" +
                      saved.input + "\", this run \"" + input + "\" (give the same --input)");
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
      change = is >= was ? "+" : "";
      change += Fixed(percent, 1) + " %";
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
  std::string text = "\nCompared with " + saved.path + " (" + std::to_string(saved.runs) +
                     (saved.runs == 1 ? " run" : " runs") +
                     (saved.date.empty() ? "" : ", " + saved.date) +
                     (saved.cpu_model.empty() ? "" : ", " + saved.cpu_model) +
                     (saved.version.empty() ? "" : ", sortbench " + saved.version) + "):\n";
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
                          (c.change_percent >= 0 ? "+" : "") + Fixed(c.change_percent, 1) + " %",
                          Fixed(c.test.p, 3),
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
