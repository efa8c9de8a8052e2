/*
 * Prepare runs before the first entry and Finish after the last; they share the options, the run
 * context that Prepare fills and the saved run read for --compare. Prepare checks the outputs and
 * reads the compare file only when statistics are wanted, turning any thrown failure into one
 * stderr line and false. Finish summarises the times, prints the tables, then writes each export
 * and the chart, carrying on past a failed file.
 */
#include "driver/run_reports.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "data/sort_data.hpp"
#include "driver/benchmark.hpp"
#include "driver/output_checks.hpp"
#include "driver/sort_table.hpp"
#include "platform/os/output_file.hpp"
#include "platform/text.hpp"
#include "report/formats.hpp"

namespace sortbench {
namespace {

constexpr const char* PROGRAM = "sortbench";

void Tell(const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", PROGRAM, line.c_str());
  std::fflush(stderr);
}

// The entries as this run will time them, without samples yet.
std::vector<report::EntryTimes> EntriesToTime() {
  std::vector<report::EntryTimes> entries;
  for (const SortEntry& entry : SortTable) {
    // Each entry keeps its number and label, is flagged when it has no routine, and has no samples
    // yet; this is the list that ReadSavedRun is given.
    entries.push_back({entry.number, std::string(entry.label), !HasRoutine(entry), {}});
  }
  return entries;
}

// Standard output may be a full disk or a reader gone away: the first such
// failure is told once, here or by the echo of the results column.
bool WriteToStdout(const std::string& text) {
  // errno is cleared so that a value left by an earlier call is not reported; when neither call
  // sets it, EIO is named instead.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return true;
  }
  if (platform::EchoWriteError() == 0) {
    Tell(std::string("cannot write to standard output: ") + std::strerror(errno != 0 ? errno : EIO));
  }
  return false;
}

}  // namespace

RunReports::RunReports(const Options& options, report::SystemFiles files)
    : options_(options), files_(std::move(files)) {}

bool RunReports::Prepare() {
  // The input and the two counts are set even without statistics, since Finish may still build the
  // counts table from this context.
  context_.input = std::string(InputName(options_.input));
  context_.repeat_count = REPEAT_COUNT;
  context_.element_count = ELEMENT_COUNT;
  if (!options_.WantsStatistics()) return true;
  try {
    // The clash check runs before the writability checks, so a shared file is reported as a clash.
    if (const std::string clash = OutputsClash(options_); !clash.empty()) {
      Tell(clash);
      return false;
    }
    for (const std::string* path : {&options_.export_json, &options_.export_csv,
                                    &options_.export_markdown, &options_.chart}) {
      if (!path->empty()) platform::CheckWritable(*path);
    }
    if (!options_.compare.empty()) {
      saved_ = report::ReadSavedRun(options_.compare, REPEAT_COUNT, ELEMENT_COUNT, EntriesToTime());
      // Any exception from reading or checking the saved run ends Prepare with false, like the
      // checks above.
      report::CheckSameInput(*saved_, std::string(InputName(options_.input)));
    }
  } catch (const std::exception& failure) {
    Tell(failure.what());
    return false;
  }
  report::FillBuildContext(context_);
  context_.system = report::ReadSystem(files_, report::ProcessorsAvailable());
  context_.date = report::IsoDate(std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count());
  context_.runs = options_.runs;
  context_.repeat_count = REPEAT_COUNT;
  context_.element_count = ELEMENT_COUNT;
  for (const std::string& warning : report::NoiseWarnings(context_.system)) Tell(warning);
  return true;
}

int RunReports::Finish(std::vector<report::EntryTimes> times) {
  if (!options_.WantsStatistics()) {
    // Without statistics, only --counts prints anything, and only its write to stdout decides the
    // status.
    if (!options_.counts) return 0;
    report::RunReport run{context_, std::move(times), {}, {}};
    run.statistics = report::Summarise(run.entries, REPEAT_COUNT, ELEMENT_COUNT);
    return WriteToStdout(report::CountsTable(run)) ? 0 : 1;
  }
  context_.load_at_end = report::ReadLoadAverage(files_.loadavg);
  report::RunReport run{context_, std::move(times), {}, {}};
  run.statistics = report::Summarise(run.entries, REPEAT_COUNT, ELEMENT_COUNT);

  int status = 0;
  std::string text = report::SummaryTable(run);
  if (const std::optional<std::string> warning = report::ProcessorShareWarning(run.entries)) {
    Tell(*warning);
    // The warning goes to stderr whole, and into the stdout text from after its first colon and
    // space: "x: y" becomes "Note: y.".
    text += "Note: " + warning->substr(warning->find(':') + 2) + ".\n";
  }
  if (saved_) {
    run.comparison =
        report::CompareSaved(*saved_, report::SavedRunOf(run), options_.threshold_percent);
    text += report::ChangeTable(*run.comparison);
  }
  if (options_.counts) text += report::CountsTable(run);
  // The stdout text is written before any file, and a failure there sets status 1 without stopping
  // the files.
  if (!WriteToStdout(text)) status = 1;

  const std::pair<const std::string*, std::string (*)(const report::RunReport&)> outputs[] = {
      {&options_.export_json, report::JsonExport},
      {&options_.export_csv, report::CsvExport},
      {&options_.export_markdown, report::MarkdownExport},
      {&options_.chart, report::SvgChart},
  };
  for (const auto& [path, format] : outputs) {
    if (path->empty()) continue;
    // Each file is tried on its own, so one failed write is told and the others are still written.
    try {
      platform::WriteWholeFile(*path, format(run));
    } catch (const std::exception& failure) {
      Tell(failure.what());
      status = 1;
    }
  }
  return status;
}

}  // namespace sortbench
