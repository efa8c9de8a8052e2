/*
 * Decides each entry's verdict in a before-and-now comparison and writes the comparison as a text
 * table, JSON, CSV or Markdown. DecideVerdicts must run before any writer, since it fills
 * adjusted_p and verdict, which they all read. Changes are kept in percent in the report but are
 * turned into log ratios for the verdict. The standalone JSON document wraps ChangeJson's object
 * with a format name and version.
 */
#include "report/change_report.hpp"

#include <cmath>

#include "report/change_json.hpp"
#include "report/number_format.hpp"
#include "report/text_escapes.hpp"
#include "report/text_table.hpp"

namespace report {
namespace {

constexpr const char* COMPARISON_FORMAT_NAME = "sortbench-comparison";
constexpr int COMPARISON_FORMAT_VERSION = 1;

std::string Signed(double percent) {
  // Only values at or above zero get a plus sign; negative ones keep the minus that Fixed writes.
  std::string text = percent >= 0 ? "+" : "";
  return text.append(Fixed(percent, 1));
}

std::string IntervalText(const std::optional<Interval>& interval) {
  if (!interval) return "none";
  // A low of -1.5 and a high of 2 give "-1.5 .. +2.0 %".
  return Signed(interval->low) + " .. " + Signed(interval->high) + " %";
}

// Seconds to milliseconds with three decimals, so the table shows times down to a microsecond.
std::string Ms(double seconds) { return Fixed(seconds * 1e3, 3); }

}  // namespace

void DecideVerdicts(ChangeReport& report) {
  // The Holm correction needs every entry's p at once, so the raw p values are gathered in entry
  // order and the adjusted ones are matched back by index.
  std::vector<double> p;
  for (const EntryComparison& entry : report.entries) p.push_back(entry.test.p);
  const std::vector<double> adjusted = HolmAdjusted(p);
  for (std::size_t i = 0; i < report.entries.size(); ++i) {
    EntryComparison& entry = report.entries[i];
    entry.adjusted_p = adjusted[i];
    // adjusted_p is still set when the machines differ; only the verdict is forced.
    if (!report.not_comparable.empty()) {
      entry.verdict = Verdict::NOT_COMPARABLE;
      continue;
    }
    std::optional<Interval> log_interval;
    // log1p(percent / 100) turns a percent change into a log ratio: +10 % becomes log 1.1 ≈ 0.0953
    // and -10 % becomes log 0.9 ≈ -0.1054. With no interval, the optional stays empty for
    // ChangeVerdict.
    if (entry.interval_percent) {
      log_interval = Interval{std::log1p(entry.interval_percent->low / 100),
                              std::log1p(entry.interval_percent->high / 100)};
    }
    entry.verdict = ChangeVerdict(log_interval, entry.adjusted_p, report.threshold_percent);
  }
}

std::string ChangeTable(const ChangeReport& report) {
  std::string text = "\n" + report.heading + "\n" + report.how_to_read;
  if (!report.not_comparable.empty()) {
    text += "Not comparable: the machine was not alike in both runs (" + report.not_comparable +
            "), so no change is called.\n";
  }
  TextTable table;
  table.header = {"#",      "entry",         report.before_column, report.now_column,
                  "change", "95 % interval", "p (Holm)",           "verdict"};
  // One flag for each of the eight header columns: only the entry label and the verdict are
  // left-aligned.
  table.left_aligned = {false, true, false, false, false, false, false, true};
  for (const EntryComparison& c : report.entries) {
    table.rows.push_back({std::to_string(c.number), c.label, Ms(c.before_median_s),
                          Ms(c.now_median_s), Signed(c.change_percent) + " %",
                          IntervalText(c.interval_percent), Fixed(c.adjusted_p, 3),
                          VerdictWords(c.verdict) +
                              (c.work_change.empty() ? "" : "; " + c.work_change)});
  }
  text += table.Render();
  for (const std::string& note : report.notes) text += note + "\n";
  return text;
}

// Missing values (no interval, no work change, machines that are alike) become JSON null rather
// than empty strings.
nlohmann::json ChangeJson(const ChangeReport& report) {
  using nlohmann::json;
  json entries = json::array();
  for (const EntryComparison& c : report.entries) {
    entries.push_back({
        {"number", c.number},
        {"label", c.label},
        {"before_median_s", c.before_median_s},
        {"now_median_s", c.now_median_s},
        {"change_percent", c.change_percent},
        {"interval_percent", c.interval_percent
                                 ? json::array({c.interval_percent->low, c.interval_percent->high})
                                 : json(nullptr)},
        {"p", c.test.p},
        {"adjusted_p", c.adjusted_p},
        {"verdict", VerdictWords(c.verdict)},
        {"work_change", c.work_change.empty() ? nlohmann::json(nullptr) : nlohmann::json(c.work_change)},
    });
  }
  return {
      {"method", report.method},
      {"before", report.before},
      {"now", report.now},
      {"threshold_percent", report.threshold_percent},
      {"rounds", report.rounds},
      {"runs", report.runs},
      {"not_comparable",
       report.not_comparable.empty() ? json(nullptr) : json(report.not_comparable)},
      {"entries", entries},
  };
}

std::string ChangeJsonDocument(const ChangeReport& report) {
  nlohmann::json document = ChangeJson(report);
  // Only the standalone document carries the format name and version. Exports that hold a
  // comparison get ChangeJson's bare object.
  document["format"] = COMPARISON_FORMAT_NAME;
  document["format_version"] = COMPARISON_FORMAT_VERSION;
  // dump(2) indents by two spaces, and the final newline ends the file's last line.
  return document.dump(2) + "\n";
}

std::string ChangeCsv(const ChangeReport& report) {
  // Header and rows end in CRLF, CSV's usual line ending. A missing interval leaves its two fields
  // empty, and only the label goes through CSV quoting.
  std::string text =
      "number,label,before_median_s,now_median_s,change_percent,change_low_percent,"
      "change_high_percent,p,adjusted_p,verdict\r\n";
  for (const EntryComparison& c : report.entries) {
    // Numbers use RoundTrip here rather than the table's Fixed text, so they are not cut to the
    // displayed decimals.
    const std::string fields[] = {
        std::to_string(c.number),
        CsvField(c.label),
        RoundTrip(c.before_median_s),
        RoundTrip(c.now_median_s),
        RoundTrip(c.change_percent),
        c.interval_percent ? RoundTrip(c.interval_percent->low) : "",
        c.interval_percent ? RoundTrip(c.interval_percent->high) : "",
        RoundTrip(c.test.p),
        RoundTrip(c.adjusted_p),
        VerdictWords(c.verdict),
    };
    std::string line;
    // The first field is a number and so never empty, which makes the empty check put a comma
    // before every field but that one.
    for (const std::string& field : fields) line += (line.empty() ? "" : ",") + field;
    text += line + "\r\n";
  }
  return text;
}

std::string ChangeMarkdown(const ChangeReport& report) {
  // For the rounds method the time columns are headed Other and This instead of Before and Now.
  const bool rounds = report.method == "rounds";
  std::string text =
      rounds ? "| # | Entry | Other [ms] | This [ms] " : "| # | Entry | Before [ms] | Now [ms] ";
  // The alignment row has one cell for each of the eight columns. The entry and verdict are
  // left-aligned, as in the text table.
  text += "| Change | 95 % interval | p (Holm) | Verdict |\n|--:|:--|--:|--:|--:|--:|--:|:--|\n";
  for (const EntryComparison& c : report.entries) {
    const std::string cells[] = {
        std::to_string(c.number), MarkdownCell(c.label),           Ms(c.before_median_s),
        Ms(c.now_median_s),       Signed(c.change_percent) + " %", IntervalText(c.interval_percent),
        Fixed(c.adjusted_p, 3),   VerdictWords(c.verdict),
    };
    std::string row = "|";
    for (const std::string& cell : cells) row += " " + cell + " |";
    text += row + "\n";
  }
  // The paragraph after the table states the calling rule with the threshold, e.g. ±2.0 % for a
  // threshold of 2.
  text.append("\n").append(MarkdownCell(report.heading));
  text += " Faster or slower only where the 95 % interval lies beyond ±";
  text += Fixed(report.threshold_percent, 1);
  text += " % and the test holds after the Holm-Bonferroni correction over the entries.";
  if (!report.not_comparable.empty()) {
    text.append(" Not comparable: ").append(MarkdownCell(report.not_comparable)).append(".");
  }
  text += "\n";
  return text;
}

}  // namespace report
