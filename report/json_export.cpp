/*
 * Writes a timing run as JSON: the context, then every entry's raw wall and CPU samples, its
 * computed statistics and its counts, plus an optional comparison section. MachineContextJson
 * holds the machine and build fields; the growth export shares it, and each export adds its own
 * run settings on top. Missing optional values become null so that every key stays present.
 */
#include <nlohmann/json.hpp>

#include "report/change_json.hpp"
#include "report/context_json.hpp"
#include "report/formats.hpp"
#include "report/json_format.hpp"

namespace report {
namespace {

using nlohmann::json;

// The three load figures are written as an array, or null when they were not read.
json LoadJson(const std::optional<LoadAverage>& load) {
  if (!load) return nullptr;
  return json::array({(*load)[0], (*load)[1], (*load)[2]});
}

json ContextJson(const RunContext& context) {
  json object = MachineContextJson(context);
  object["runs"] = context.runs;
  object["repeat_count"] = context.repeat_count;
  object["element_count"] = context.element_count;
  object["input"] = context.input;
  return object;
}

// Copies the figures Summarise produced; ratio_to_fastest is null when there is none.
json StatisticsJson(const EntryStatistics& s) {
  return {
      {"median_s", s.median_s},
      {"min_s", s.min_s},
      {"max_s", s.max_s},
      {"mad_s", s.mad_s},
      {"mad_percent", s.mad_percent},
      {"cpu_median_s", s.cpu_median_s},
      {"net_s", s.net_s},
      {"net_uncertainty_s", s.net_uncertainty_s},
      {"net_min_s", s.net_min_s},
      {"net_max_s", s.net_max_s},
      {"net_cpu_s", s.net_cpu_s},
      {"ns_per_element", s.ns_per_element},
      {"ratio_to_fastest", s.ratio_to_fastest ? json(*s.ratio_to_fastest) : json(nullptr)},
      {"groups", s.groups},
  };
}

// Totals over the first sample's sort calls.
json CountsJson(const std::optional<sortbench::OperationCounts>& counts) {
  if (!counts) return nullptr;
  return {
      {"comparisons", counts->comparisons},
      {"exchanges", counts->exchanges},
      {"writes", counts->writes},
      {"working_bytes", counts->working_bytes},
  };
}

}  // namespace

// traced is true whenever the readings recorded a nonzero tracer process ID.
json MachineContextJson(const RunContext& context) {
  const SystemReadings& system = context.system;
  return {
      {"program", "sortbench"},
      {"version", context.version},
      {"compiler", context.compiler},
      {"compiler_flags", context.compiler_flags},
      {"build_type", context.build_type},
      {"cpu_model", system.cpu_model},
      {"cores", system.cores},
      {"governor", system.governor ? json(*system.governor) : json(nullptr)},
      {"load_average_start", LoadJson(system.load)},
      {"load_average_end", LoadJson(context.load_at_end)},
      {"traced", system.tracer_pid != 0},
      {"kernel", system.kernel},
      {"date", context.date},
  };
}

// run.statistics[i] is paired with run.entries[i] by index, so statistics must cover every entry.
std::string JsonExport(const RunReport& run) {
  json entries = json::array();
  for (std::size_t i = 0; i < run.entries.size(); ++i) {
    const EntryTimes& entry = run.entries[i];
    json wall = json::array();
    json cpu = json::array();
    for (const Sample& sample : entry.samples) {
      wall.push_back(sample.wall_s);
      cpu.push_back(sample.cpu_s);
    }
    json item = {
        {"number", entry.number},
        {"label", entry.label},
        {"baseline", entry.baseline},
        {"wall_s", wall},
        {"cpu_s", cpu},
        {"statistics", StatisticsJson(run.statistics[i])},
        {"counts", CountsJson(entry.counts)},
    };
    // Own-baseline arrays appear only when the first sample has one. A later sample without one
    // writes 0.0, so the arrays stay as long as wall_s.
    if (!entry.samples.empty() && entry.samples.front().own_baseline) {
      json own_wall = json::array();
      json own_cpu = json::array();
      for (const Sample& sample : entry.samples) {
        own_wall.push_back(sample.own_baseline ? sample.own_baseline->wall_s : 0.0);
        own_cpu.push_back(sample.own_baseline ? sample.own_baseline->cpu_s : 0.0);
      }
      item["own_baseline_wall_s"] = own_wall;
      item["own_baseline_cpu_s"] = own_cpu;
    }
    entries.push_back(item);
  }
  json document = {
      {"format", JSON_FORMAT_NAME},
      {"format_version", JSON_FORMAT_VERSION},
      {"context", ContextJson(run.context)},
      {"entries", entries},
  };
  // The comparison key is added only when the run was compared against another; otherwise it is
  // absent, not null.
  if (run.comparison) document["comparison"] = ChangeJson(*run.comparison);
  return document.dump(2) + "\n";
}

}  // namespace report
