/*
 * Writes a growth run as JSON or as CSV. GrowthJson nests each routine's points, with every block
 * time and count, next to its stop reason and its fits, under the run context. The JSON helpers
 * write null for a missing fit, stop or count, rather than leaving the key out. GrowthCsv flattens
 * the data to one row per point and leaves out the block times and the fits.
 */
#include <nlohmann/json.hpp>

#include "report/context_json.hpp"
#include "report/growth_report.hpp"
#include "report/number_format.hpp"
#include "report/text_escapes.hpp"

namespace report {
namespace {

using nlohmann::json;

constexpr const char* GROWTH_FORMAT_NAME = "sortbench-growth";
constexpr int GROWTH_FORMAT_VERSION = 1;

// Adds the growth run's own settings to the machine context that json_export.cpp also writes.
json ContextJson(const GrowthReport& run) {
  json object = MachineContextJson(run.context);
  object["input"] = run.input;
  object["sizes"] = run.sizes;
  object["budget_s"] = run.budget_s;
  object["blocks"] = run.blocks;
  object["min_block_s"] = run.min_block_s;
  return object;
}

json LawFitJson(const LawFit& fit) {
  return {{"law", LawName(fit.law)},
          {"coefficient", fit.coefficient},
          {"rms_percent", fit.rms_percent}};
}

// Null when there is no fit. Otherwise the best law comes first, then every candidate law with its
// coefficient and error.
json FitJson(const std::optional<ComplexityFit>& fit) {
  if (!fit) return nullptr;
  json candidates = json::array();
  for (const LawFit& candidate : fit->candidates) candidates.push_back(LawFitJson(candidate));
  return {{"best", LawFitJson(fit->best)}, {"candidates", candidates}};
}

// Any stop other than BUDGET is reported as "wrong result"; n is the size that stopped the
// routine.
json StopJson(const RoutineGrowth& routine, double budget_s) {
  if (routine.stop == StopReason::NONE) return nullptr;
  return {{"reason", routine.stop == StopReason::BUDGET ? "budget" : "wrong result"},
          {"n", routine.stopped_at},
          {"text", StopText(routine, budget_s)}};
}

// A point whose comparisons, exchanges and writes are all zero counts as not counted and becomes
// null, whatever its working_bytes.
json CountsJson(const GrowthCounts& counts) {
  if (!counts.Counted()) return nullptr;
  return {{"comparisons", counts.comparisons},
          {"exchanges", counts.exchanges},
          {"writes", counts.writes},
          {"working_bytes", counts.working_bytes}};
}

}  // namespace

// run.fits[i] is read alongside run.routines[i], so fits must have at least as many entries as
// routines.
std::string GrowthJson(const GrowthReport& run) {
  json routines = json::array();
  for (std::size_t i = 0; i < run.routines.size(); ++i) {
    const RoutineGrowth& routine = run.routines[i];
    const RoutineFits& fits = run.fits[i];
    json points = json::array();
    for (const GrowthPoint& point : routine.points) {
      points.push_back({
          {"n", point.n},
          {"sorts_per_block", point.sorts_per_block},
          {"block_s", point.block_s},
          {"median_s", point.median_s},
          {"ns_per_element", NsPerElement(point)},
          {"counts", CountsJson(point.counts)},
      });
    }
    routines.push_back({
        {"number", routine.number},
        {"label", routine.label},
        {"stopped", StopJson(routine, run.budget_s)},
        {"points", points},
        {"fits",
         {{"counts", FitJson(fits.counts)},
          {"times", FitJson(fits.times)},
          {"exponent", fits.exponent ? json(*fits.exponent) : json(nullptr)},
          {"laws_differ", fits.laws_differ}}},
    });
  }
  const json document = {
      {"format", GROWTH_FORMAT_NAME},
      {"format_version", GROWTH_FORMAT_VERSION},
      {"context", ContextJson(run)},
      {"routines", routines},
  };
  // Indented by two spaces and ending in a newline.
  return document.dump(2) + "\n";
}

// Lines end in CRLF. Each row repeats the routine's number and label, so the file can be read
// without the JSON.
std::string GrowthCsv(const GrowthReport& run) {
  std::string text =
      "number,label,n,sorts_per_block,median_s,ns_per_element,comparisons,exchanges,writes,"
      "working_bytes\r\n";
  for (const RoutineGrowth& routine : run.routines) {
    for (const GrowthPoint& point : routine.points) {
      const bool counted = point.counts.Counted();
      // Uncounted points get empty cells instead of zeros, so a missing count is not mistaken for
      // a measured zero.
      const auto count = [counted](std::int64_t value) {
        return counted ? std::to_string(value) : std::string();
      };
      const std::string fields[] = {
          std::to_string(routine.number),  CsvField(routine.label),
          std::to_string(point.n),         std::to_string(point.sorts_per_block),
          RoundTrip(point.median_s),       RoundTrip(NsPerElement(point)),
          count(point.counts.comparisons), count(point.counts.exchanges),
          count(point.counts.writes),      count(point.counts.working_bytes),
      };
      std::string line;
      // Joins the fields with commas; only the label goes through CsvField.
      for (const std::string& field : fields) line += (line.empty() ? "" : ",") + field;
      text += line + "\r\n";
    }
  }
  return text;
}

}  // namespace report
