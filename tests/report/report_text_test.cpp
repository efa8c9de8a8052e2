// What the reports write on runs made by hand: the words and figures that a
// reader goes by and that the whole-run tests cannot pin down.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "report/comparison.hpp"
#include "report/formats.hpp"

namespace report {
namespace {

TEST(SvgChart, TicksOfAStepOfTwoAndAHalfShowTheHalf) {
  // 14 ms over about 6 ticks: a step of 2.5 ms, up to 15 ms.
  RunReport run;
  run.entries = {{1, "Slow Sort", false, {{0.015, 0.013}}}, {12, "NX_QSort", true, {{0.001, 0.001}}}};
  EntryStatistics slow;
  slow.net_s = 0.013;
  slow.net_min_s = 0.012;
  slow.net_max_s = 0.014;
  slow.net_cpu_s = 0.012;
  run.statistics = {slow, EntryStatistics{}};
  const std::string svg = SvgChart(run);
  const std::regex tick_label(R"re(<line class="tick"[^>]*/>\n<text[^>]*>([^<]*)</text>)re");
  std::vector<std::string> labels;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tick_label);
       it != std::sregex_iterator(); ++it) {
    labels.push_back((*it)[1]);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"0.0", "2.5", "5.0", "7.5", "10.0", "12.5", "15.0"}))
      << svg;
  EXPECT_NE(svg.find("data-unit=\"ms\""), std::string::npos);
}

TEST(JsonExport, TracedOnlyWhenATracerIsThere) {
  RunReport run;
  run.entries = {{12, "NX_QSort", true, {{0.001, 0.001}}}};
  run.statistics = Summarise(run.entries, 500, 460);
  run.context.system.tracer_pid = 0;
  EXPECT_NE(JsonExport(run).find("\"traced\": false,"), std::string::npos) << JsonExport(run);
  run.context.system.tracer_pid = 4242;
  EXPECT_NE(JsonExport(run).find("\"traced\": true,"), std::string::npos);
}

TEST(SummaryTable, NamesTheBaselineEntryWhereverItStands) {
  RunReport run;
  run.context.runs = 1;
  run.entries = {{1, "Bubble Sort", false, {{0.005, 0.005}}},
                 {2, "Shuffle Alone", true, {{0.001, 0.001}}},
                 {3, "Quick Sort", false, {{0.002, 0.002}}}};
  run.statistics = Summarise(run.entries, 500, 460);
  const std::string table = SummaryTable(run);
  EXPECT_NE(table.find("net: less Shuffle Alone's median, the shuffles alone.\n"), std::string::npos)
      << table;
}

// this_runs samples against saved_runs, the same times on both sides.
std::string ComparisonOf(int this_runs, int saved_runs) {
  RunReport run;
  run.context.runs = this_runs;
  run.entries = {{1, "Alpha", false, {}}};
  SavedRun saved;
  saved.path = "before.json";
  saved.runs = saved_runs;
  saved.entries = {{1, "Alpha", {}, {}, {}}};
  for (int i = 0; i < this_runs; ++i) run.entries[0].samples.push_back({0.01 + i * 1e-4, 0.01});
  for (int i = 0; i < saved_runs; ++i) {
    saved.entries[0].wall_s.push_back(0.02 + i * 1e-4);
    saved.entries[0].cpu_s.push_back(0.02);
  }
  run.statistics = Summarise(run.entries, 500, 460);
  return ChangeTable(CompareSaved(saved, SavedRunOf(run), 2));
}

TEST(ComparisonTable, SaysNoChangeCanBeClearUntilEnoughRunsASide) {
  // 3 against 4 that share no value: U = 0, z = 5.5 / sqrt(8), p = 0.0518.
  EXPECT_NE(ComparisonOf(3, 4).find("With 3 and 4 runs no change can be clear over 1 entries.\n"),
            std::string::npos)
      << ComparisonOf(3, 4);
  EXPECT_NE(ComparisonOf(4, 3).find("With 4 and 3 runs no change can be clear"), std::string::npos);
  // 4 against 4: p = 0.0304, and the verdict is there to read.
  const std::string enough = ComparisonOf(4, 4);
  EXPECT_EQ(enough.find("no change can be clear"), std::string::npos) << enough;
  EXPECT_NE(enough.find("faster"), std::string::npos) << enough;
}

}  // namespace
}  // namespace report
