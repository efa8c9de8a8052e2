/*
 * Writes the run as CSV, with one header row and one row per entry, each line ending in CRLF.
 * Missing figures, such as absent counts or ratio, become empty fields, and the label goes through
 * CsvField. When the run holds a comparison, five more columns follow: the change, its interval
 * ends, the adjusted p and the verdict's words.
 */
#include "report/formats.hpp"
#include "report/number_format.hpp"
#include "report/operation_figures.hpp"
#include "report/text_escapes.hpp"

namespace report {

std::string CsvExport(const RunReport& run) {
  std::string text =
      "number,label,baseline,runs,median_s,min_s,max_s,mad_s,mad_percent,cpu_median_s,"
      "net_s,net_uncertainty_s,ns_per_element,ratio_to_fastest,groups,"
      "comparisons_per_call,exchanges_per_call,writes_per_call,working_bytes";
  // With --compare, the comparison's figures follow on each entry's row.
  text += run.comparison ? ",change_percent,change_low_percent,change_high_percent,adjusted_p,"
                           "verdict\r\n"
                         : "\r\n";
  for (std::size_t i = 0; i < run.entries.size(); ++i) {
    const EntryTimes& entry = run.entries[i];
    // Indexed alongside entries, so statistics must hold at least as many records.
    const EntryStatistics& s = run.statistics[i];
    const std::string fields[] = {
        std::to_string(entry.number),
        CsvField(entry.label),
        entry.baseline ? "true" : "false",
        std::to_string(s.runs),
        RoundTrip(s.median_s),
        RoundTrip(s.min_s),
        RoundTrip(s.max_s),
        RoundTrip(s.mad_s),
        RoundTrip(s.mad_percent),
        RoundTrip(s.cpu_median_s),
        RoundTrip(s.net_s),
        RoundTrip(s.net_uncertainty_s),
        RoundTrip(s.ns_per_element),
        s.ratio_to_fastest ? RoundTrip(*s.ratio_to_fastest) : "",
        std::to_string(s.groups),
        entry.counts ? RoundTrip(PerCall(entry.counts->comparisons, run.context.repeat_count)) : "",
        entry.counts ? RoundTrip(PerCall(entry.counts->exchanges, run.context.repeat_count)) : "",
        entry.counts ? RoundTrip(PerCall(entry.counts->writes, run.context.repeat_count)) : "",
        entry.counts ? std::to_string(entry.counts->working_bytes) : "",
    };
    std::string line;
    for (const std::string& field : fields) line += (line.empty() ? "" : ",") + field;
    // Rows past the end of the comparison's entries stop after the base columns, with fewer fields
    // than the header.
    if (run.comparison && i < run.comparison->entries.size()) {
      const EntryComparison& c = run.comparison->entries[i];
      const std::string more[] = {
          RoundTrip(c.change_percent),
          c.interval_percent ? RoundTrip(c.interval_percent->low) : "",
          c.interval_percent ? RoundTrip(c.interval_percent->high) : "",
          RoundTrip(c.adjusted_p),
          VerdictWords(c.verdict),
      };
      // Appended one at a time after the joined base fields, which are never empty, so each needs
      // a leading comma.
      for (const std::string& field : more) line.append(",").append(field);
    }
    text += line + "\r\n";
  }
  return text;
}

}  // namespace report
