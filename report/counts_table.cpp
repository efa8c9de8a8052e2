/*
 * Builds the text table of each entry's operation counts for one sort, with one row per entry in
 * run order. A baseline entry, or one with no counts, gets blank count cells. ns/comparison comes
 * from NsPerComparison with the entry's statistics, and is shown only where a statistics record
 * exists at the same index.
 */
#include "report/formats.hpp"
#include "report/number_format.hpp"
#include "report/operation_figures.hpp"
#include "report/text_table.hpp"

namespace report {

std::string CountsTable(const RunReport& run) {
  const RunContext& context = run.context;
  std::string text = "\nWhat each method did" + InputNote(context) + ", per sort of " +
                     std::to_string(context.element_count) + " elements (the " +
                     std::to_string(context.repeat_count) + " sorts of the first run):\n";
  text += "the same on every machine and in every run; ns/comparison: the net median\n"
          "over the comparisons, which takes in all the rest of the work.\n";
  TextTable table;
  table.header = {"#", "entry", "comparisons", "exchanges", "writes", "working bytes",
                  "ns/comparison"};
  table.left_aligned = {false, true, false, false, false, false, false};
  for (std::size_t i = 0; i < run.entries.size(); ++i) {
    const EntryTimes& entry = run.entries[i];
    std::vector<std::string> row = {std::to_string(entry.number), entry.label};
    if (!entry.counts || entry.baseline) {
      // Fills the five remaining columns, putting "baseline" under ns/comparison so that the row
      // is not read as missing data.
      row.insert(row.end(), {"", "", "", "", entry.baseline ? "baseline" : ""});
    } else {
      const sortbench::OperationCounts& c = *entry.counts;
      const std::optional<double> ns =
          i < run.statistics.size()
              ? NsPerComparison(entry, run.statistics[i])
              : std::nullopt;
      // The totals cover all repeat_count sorts and are shown through PerCall with that count.
      // working_bytes is shown as recorded.
      row.insert(row.end(), {Fixed(PerCall(c.comparisons, context.repeat_count), 1),
                             Fixed(PerCall(c.exchanges, context.repeat_count), 1),
                             Fixed(PerCall(c.writes, context.repeat_count), 1),
                             std::to_string(c.working_bytes), ns ? Fixed(*ns, 3) : ""});
    }
    table.rows.push_back(std::move(row));
  }
  return text + table.Render();
}

}  // namespace report
