/*
 * Renders a timing run as a Markdown table with one row per entry, followed by a footnote on the
 * run's setup and an optional comparison section. Times are shown in milliseconds and operation
 * counts per sort call, and every figure comes from the statistics and counts the run already
 * holds.
 */
#include "report/formats.hpp"
#include "report/number_format.hpp"
#include "report/operation_figures.hpp"
#include "report/text_escapes.hpp"

namespace report {
namespace {

// Three decimals in milliseconds, so 1.2345e-3 s prints as 1.234 or 1.235 depending on Fixed's
// rounding.
std::string Ms(double seconds) { return Fixed(seconds * 1e3, 3); }

}  // namespace

std::string MarkdownExport(const RunReport& run) {
  const RunContext& context = run.context;
  std::string text = "| # | Entry | Median [ms] | Min [ms] | Max [ms] | Spread | CPU median [ms] "
                     "| Net [ms] | ns/element | Ratio | Comparisons | Exchanges | Writes | Working bytes "
                     "| Note |\n"
                     "|--:|:--|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|:--|\n";
  for (std::size_t i = 0; i < run.entries.size(); ++i) {
    const EntryTimes& entry = run.entries[i];
    const EntryStatistics& s = run.statistics[i];
    // Baseline entries show no counts, even when they carry some.
    const bool counted = entry.counts && !entry.baseline;
    // A baseline row writes "baseline" in the Net column and leaves ns/element empty. Counts are
    // divided by repeat_count to give figures per sort call.
    const std::string cells[] = {
        std::to_string(entry.number),
        MarkdownCell(entry.label),
        Ms(s.median_s),
        Ms(s.min_s),
        Ms(s.max_s),
        Fixed(s.mad_percent, 1) + " %",
        Ms(s.cpu_median_s),
        entry.baseline ? "baseline" : Ms(s.net_s) + " ± " + Ms(s.net_uncertainty_s),
        entry.baseline ? "" : Fixed(s.ns_per_element, 2),
        s.ratio_to_fastest ? Fixed(*s.ratio_to_fastest, 2) : "",
        counted ? Fixed(PerCall(entry.counts->comparisons, context.repeat_count), 1) : "",
        counted ? Fixed(PerCall(entry.counts->exchanges, context.repeat_count), 1) : "",
        counted ? Fixed(PerCall(entry.counts->writes, context.repeat_count), 1) : "",
        counted ? std::to_string(entry.counts->working_bytes) : "",
        s.groups > 1 ? std::to_string(s.groups) + " separate groups" : "",
    };
    std::string row = "|";
    // Each cell is padded with a space on both sides and closed by a pipe.
    for (const std::string& cell : cells) row += " " + cell + " |";
    text += row + "\n";
  }
  // Not "\n" + ...: GCC 12 warns falsely (-Wrestrict, GCC bug 105329) about a
  // short literal put before a std::string.
  text += '\n';
  // The footnote states the run count and the repetitions, then defines the Spread and Net
  // columns. The CPU model is added only when it is known.
  text += std::to_string(context.runs) + (context.runs == 1 ? " run" : " runs") +
          " of each entry, each " + std::to_string(context.repeat_count) +
          " × (shuffle + sort) of " + std::to_string(context.element_count) +
          " elements" + InputNote(context) +
          ". Comparisons, exchanges, writes: per sort. Spread: the median absolute deviation in "
          "% of the median. Net: less the median of the entry without a sort (the shuffles alone). " +
          (context.system.cpu_model.empty() ? std::string() : MarkdownCell(context.system.cpu_model) + ", ") +
          context.date + ", sortbench " + context.version + ".\n";
  // The comparison follows after a blank line and only when the run holds one.
  if (run.comparison) text.append("\n").append(ChangeMarkdown(*run.comparison));
  return text;
}

}  // namespace report
