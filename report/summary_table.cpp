/*
 * Builds the terminal summary of a run: two heading lines giving the run's shape and what spread
 * and net mean, then one table row per entry. Rows pair run.entries[i] with run.statistics[i] by
 * index, so the two lists must have the same length and order. The note column and the closing
 * paragraph are filled only when some entry's times fall into more than one group.
 */
#include "report/formats.hpp"
#include "report/number_format.hpp"
#include "report/operation_figures.hpp"
#include "report/text_table.hpp"

namespace report {
namespace {

std::string Ms(double seconds) { return Fixed(seconds * 1e3, 3); }

// The label of the first entry marked baseline, or "none" when no entry is marked.
std::string BaselineLabel(const RunReport& run) {
  for (const EntryTimes& entry : run.entries) {
    if (entry.baseline) return entry.label;
  }
  return "none";
}

}  // namespace

std::string SummaryTable(const RunReport& run) {
  const RunContext& context = run.context;
  std::string text = "\nTimes of " + std::to_string(context.runs) +
                     (context.runs == 1 ? " run" : " runs") + " of each entry, each run " +
                     std::to_string(context.repeat_count) + " x (shuffle + sort) of " +
                     std::to_string(context.element_count) + " elements" + InputNote(context) +
                     ", in ms.\n";
  text += "spread: the median absolute deviation, in % of the median; net: less " +
          BaselineLabel(run) + "'s median, the shuffles alone.\n";

  TextTable table;
  table.header = {"#", "entry", "median", "min", "max", "spread", "CPU median",
                  "net (sort alone)", "ns/element", "ratio", "comparisons", "note"};
  table.left_aligned = {false, true, false, false, false, false, false, false, false, false, false,
                        true};
  // Any row with more than one group sets this, and it alone decides whether the explanation
  // follows the table.
  bool any_groups = false;
  for (std::size_t i = 0; i < run.entries.size(); ++i) {
    const EntryTimes& entry = run.entries[i];
    const EntryStatistics& s = run.statistics[i];
    std::string note;
    if (s.groups > 1) {
      note = std::to_string(s.groups) + " separate groups";
      any_groups = true;
    }
    // The baseline row shows "baseline" in place of a net time and leaves ns/element empty,
    // because its net time is its own time less itself. Comparisons appear only for counted
    // entries that are not the baseline, passed through PerCall with the repeat count.
    table.rows.push_back({
        std::to_string(entry.number),
        entry.label,
        Ms(s.median_s),
        Ms(s.min_s),
        Ms(s.max_s),
        Fixed(s.mad_percent, 1) + " %",
        Ms(s.cpu_median_s),
        entry.baseline ? "baseline" : Ms(s.net_s) + " +- " + Ms(s.net_uncertainty_s),
        entry.baseline ? "" : Fixed(s.ns_per_element, 2),
        s.ratio_to_fastest ? Fixed(*s.ratio_to_fastest, 2) : "",
        entry.counts && !entry.baseline
            ? Fixed(PerCall(entry.counts->comparisons, context.repeat_count), 1)
            : "",
        note,
    });
  }
  text += table.Render();
  if (any_groups) {
    text += "Separate groups: the entry's times fall into bands with a clear gap between\n"
            "them, so its median depends on how many runs landed in each; see the\n"
            "samples in --export-json.\n";
  }
  return text;
}

}  // namespace report
