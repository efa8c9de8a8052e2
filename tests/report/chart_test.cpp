// The chart's own wording, on a report made by hand.
#include <gtest/gtest.h>

#include <string>

#include "report/formats.hpp"
#include "report/run_report.hpp"

namespace report {
namespace {

TEST(SvgChart, ANetTimeAHairBelowZeroReadsAsZero) {
  RunReport run;
  run.context.runs = 3;
  run.entries = {{1, "Rapid Sort", false, {{0.0015, 0.0015}}},
                 {12, "NX_QSort", true, {{0.0015, 0.0015}}}};
  EntryStatistics rapid;
  rapid.net_s = -2e-7;  // a little less than the shuffles alone, by chance
  rapid.net_min_s = -1e-6;
  rapid.net_max_s = 3e-6;
  run.statistics = {rapid, EntryStatistics{}};
  const std::string svg = SvgChart(run);
  EXPECT_EQ(svg.find(">-0.000 ms<"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">0.000 ms<"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">median, sort alone<"), std::string::npos);
}

}  // namespace
}  // namespace report
