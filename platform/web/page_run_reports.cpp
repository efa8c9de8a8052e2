// What a run reports on the page, in place of driver/run_reports.cpp, which
// writes files: the table of statistics goes to standard output (the page's
// results beside the canvas), and the JSON export to the page, which offers
// it as a download. The page writes no file and reads none to compare with.
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "data/inputs.hpp"
#include "data/sort_data.hpp"
#include "driver/benchmark.hpp"
#include "driver/run_reports.hpp"
#include "platform/web/browser.hpp"
#include "report/formats.hpp"

namespace sortbench {
namespace {

constexpr std::size_t LONGEST_BROWSER_NAME = 512;
constexpr const char* CPU_TIMES_ABSENT =
    "absent: a browser has no clock of a thread's processor time";

void Tell(const std::string& line) {
  std::fprintf(stderr, "sortbench: %s\n", line.c_str());
  std::fflush(stderr);
}

std::string BrowserName() {
  std::string name(LONGEST_BROWSER_NAME, '\0');
  name.resize(platform::browser::browser_name(name.data(), name.size()));
  return name;
}

// The export as the program writes it, and in its context where it was
// measured and which times it lacks.
std::string PageJsonExport(const report::RunReport& run) {
  nlohmann::json document = nlohmann::json::parse(report::JsonExport(run), nullptr, false);
  nlohmann::json& context = document["context"];
  context["platform"] = "browser";
  context["browser"] = BrowserName();
  context["cpu_times"] = CPU_TIMES_ABSENT;
  return document.dump(2) + "\n";
}

}  // namespace

RunReports::RunReports(const Options& options, report::SystemFiles files)
    : options_(options), files_(std::move(files)) {}

// Unlike the console's, every run on the page makes its JSON export, to
// download; the tables follow the lines only where the console prints them.
bool RunReports::Prepare() {
  for (const std::string* path : {&options_.export_json, &options_.export_csv,
                                  &options_.export_markdown, &options_.chart, &options_.compare}) {
    if (!path->empty()) {
      Tell("the page writes and reads no files: its JSON export is a download");
      return false;
    }
  }
  report::FillBuildContext(context_);
  context_.input = std::string(InputName(options_.input));
  context_.system.kernel = "browser: " + BrowserName();
  context_.date = report::IsoDate(std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count());
  context_.runs = options_.runs;
  context_.repeat_count = REPEAT_COUNT;
  context_.element_count = ELEMENT_COUNT;
  return true;
}

int RunReports::Finish(std::vector<report::EntryTimes> times) {
  report::RunReport run{context_, std::move(times), {}, {}};
  run.statistics = report::Summarise(run.entries, REPEAT_COUNT, ELEMENT_COUNT);
  std::string tables;
  if (options_.WantsStatistics()) tables += report::SummaryTable(run);
  if (options_.counts) tables += report::CountsTable(run);
  const bool written = std::fwrite(tables.data(), 1, tables.size(), stdout) == tables.size() &&
                       std::fflush(stdout) == 0;
  const std::string json = PageJsonExport(run);
  platform::browser::json_export(json.data(), json.size());
  return written ? 0 : 1;
}

}  // namespace sortbench
