// sortbench's command line, as a table of argument lists.
#include "driver/options.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sortbench {
namespace {

// One argument list and what it must give. error holds part of the expected message. When error is
// empty, the list must parse with no error to the given show_plots and runs, and also must hold;
// by default also checks nothing more.
struct Case {
  std::vector<std::string> args;
  std::string error;  // a part of the message; empty when the line is good
  std::int32_t show_plots = 1;
  std::int32_t runs = 1;
  std::function<bool(const Options&)> also = [](const Options&) { return true; };
};

// Brackets each argument so empty ones and ones with spaces show in a failure; an empty list
// prints as (none).
std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += "[" + arg + "]";
  return text.empty() ? "(none)" : text;
}

TEST(ParseOptions, EveryArgumentList) {
  // Only -g or -G as the whole first argument sets show_plots to 0, and -- ends the options. Runs
  // above 1, or an export, make WantsStatistics true. Counts are wanted with --counts or with
  // several runs. --threshold takes 1.5 but refuses 2., .5 and 1.2345. --compare takes b.json as a
  // second file only when it is a separate argument, and never notes.txt.
  const Case cases[] = {
      // What the program always did.
      {{}, "", 1, 1, [](const Options& o) { return !o.WantsStatistics(); }},
      {{"-g"}, "", 0},
      {{"-G", "anything"}, "", 0},
      {{"x", "-g"}, "", 1},
      {{"-gx"}, "", 1},
      {{"-"}, "", 1},
      {{"-h"}, "", 1},
      // -g still counts only as the first argument.
      {{"-g", "--runs", "5"}, "", 0, 5, [](const Options& o) { return o.WantsStatistics(); }},
      {{"--runs", "5", "-g"}, "", 1, 5},
      {{"--runs=7"}, "", 1, 7},
      {{"--runs", "1"}, "", 1, 1, [](const Options& o) { return !o.WantsStatistics(); }},
      {{"--runs", "1000"}, "", 1, 1000},
      {{"--runs", "1001"}, "--runs takes a whole number from 1 to 1000, not \"1001\""},
      {{"--runs", "0"}, "--runs takes a whole number from 1 to 1000, not \"0\""},
      {{"--runs", "x"}, "not \"x\""},
      {{"--runs", "-1"}, "not \"-1\""},
      {{"--runs", "2.5"}, "not \"2.5\""},
      {{"--runs="}, "not \"\""},
      {{"--runs"}, "--runs needs a number"},
      {{"--runs", "--help"}, "--runs needs a number"},
      {{"-g", "--export-json", "a.json", "--export-csv", "b.csv", "--export-markdown", "c.md",
        "--chart", "d.svg", "--compare", "e.json"},
       "", 0, 1,
       [](const Options& o) {
         // All five outputs, under different names, are accepted together with -g. Two outputs on
         // one name are refused further down.
         return o.export_json == "a.json" && o.export_csv == "b.csv" &&
                o.export_markdown == "c.md" && o.chart == "d.svg" && o.compare == "e.json" &&
                o.WantsStatistics();
       }},
      {{"--export-csv=/tmp/a b.csv"}, "", 1, 1,
       [](const Options& o) { return o.export_csv == "/tmp/a b.csv" && o.WantsStatistics(); }},
      {{"--chart", "times.png"}, "--chart writes an SVG picture: its FILE must end in .svg"},
      {{"--export-json", "same", "--export-markdown", "same"}, "two outputs would both go to \"same\""},
      {{"--export-json"}, "--export-json needs a FILE"},
      {{"--export-json", "--runs", "3"}, "--export-json needs a FILE"},
      {{"--compare="}, "--compare needs a FILE, not an empty name"},
      {{"--help"}, "", 1, 1, [](const Options& o) { return o.help && !o.version; }},
      {{"-g", "--version"}, "", 0, 1, [](const Options& o) { return o.version; }},
      {{"--help=yes"}, "--help takes no value"},
      {{"--bogus"}, "unknown option \"--bogus\" (see --help)"},
      {{"--g"}, "unknown option \"--g\""},
      {{"--RUNS", "3"}, "unknown option \"--RUNS\""},
      {{"-g", "--", "--bogus"}, "", 0},
      // What each method does, and on which input.
      {{"--counts"}, "", 1, 1,
       [](const Options& o) { return o.counts && o.WantsCounts() && !o.WantsStatistics(); }},
      {{"--runs", "3"}, "", 1, 3, [](const Options& o) { return !o.counts && o.WantsCounts(); }},
      {{"--input", "pipe-organ"}, "", 1, 1,
       [](const Options& o) { return o.input == Input::PIPE_ORGAN && !o.WantsCounts(); }},
      {{"--input=all-equal"}, "", 1, 1, [](const Options& o) { return o.input == Input::ALL_EQUAL; }},
      {{"--input", "help"}, "", 1, 1, [](const Options& o) { return o.input_help; }},
      {{"--input", "sorted"},
       "--input takes one of random, ascending, descending, pipe-organ, push-front, "
       "push-middle, all-equal, few-unique, nearly-sorted (see --input help), not \"sorted\""},
      {{"--input"}, "--input needs a NAME"},
      {{"--counts=yes"}, "--counts takes no value"},
      // Comparisons that a busy machine cannot fool, and warm-up.
      {{"--against", "./old", "--rounds", "2", "--threshold", "1.5"}, "", 1, 1,
       [](const Options& o) {
         // No --runs was written, so runs_given stays false. With --runs 1 it becomes true even
         // though 1 is the default. --rounds without --against, and --against with --compare or
         // --chart, are refused.
         return o.against == "./old" && o.rounds == 2 && o.threshold_percent == 1.5 &&
                !o.runs_given;
       }},
      {{"--against=./old"}, "", 1, 1,
       [](const Options& o) { return o.rounds == 10 && o.threshold_percent == 2 && o.warmup == 0; }},
      {{"--against", "p", "--runs", "1"}, "", 1, 1, [](const Options& o) { return o.runs_given; }},
      {{"--against", "p", "--rounds", "1"}, "--rounds takes a whole number from 2 to 100, not \"1\""},
      {{"--against", "p", "--rounds", "101"}, "from 2 to 100"},
      {{"--against"}, "--against needs a FILE"},
      {{"--rounds", "5"}, "--rounds counts the rounds of --against"},
      {{"--against", "p", "--compare", "a.json"}, "choose one"},
      {{"--against", "p", "--chart", "a.svg"}, "--against makes no run of its own"},
      {{"--warmup", "100"}, "", 1, 1, [](const Options& o) { return o.warmup == 100 && !o.WantsStatistics(); }},
      {{"--warmup", "101"}, "--warmup takes a whole number from 0 to 100, not \"101\""},
      {{"--warmup"}, "--warmup needs a number"},
      {{"--threshold", "0"}, "", 1, 1, [](const Options& o) { return o.threshold_percent == 0; }},
      {{"--threshold=50"}, "", 1, 1, [](const Options& o) { return o.threshold_percent == 50; }},
      {{"--threshold", "50.5"}, "--threshold takes a percentage from 0 to 50"},
      {{"--threshold", "2."}, "not \"2.\""},
      {{"--threshold", ".5"}, "not \".5\""},
      {{"--threshold", "1.2345"}, "not \"1.2345\""},
      {{"--threshold", "-1"}, "not \"-1\""},
      {{"--compare", "a.json", "b.json"}, "", 1, 1,
       [](const Options& o) { return o.compare == "a.json" && o.compare_second == "b.json"; }},
      {{"--compare", "a.json", "notes.txt"}, "", 1, 1,
       [](const Options& o) { return o.compare_second.empty(); }},
      {{"--compare=a.json", "b.json"}, "", 1, 1, [](const Options& o) { return o.compare_second.empty(); }},
      {{"--compare", "a.json", "b.json", "--runs", "3"}, "--compare with two files makes no run"},
  };
  // An error case checks only that the message contains its part, then skips the rest. A good case
  // must give no error at all.
  for (const Case& c : cases) {
    const ParsedOptions parsed = ParseOptions(c.args);
    if (!c.error.empty()) {
      EXPECT_NE(parsed.error.find(c.error), std::string::npos)
          << Joined(c.args) << " gave \"" << parsed.error << "\"";
      continue;
    }
    EXPECT_EQ(parsed.error, "") << Joined(c.args);
    EXPECT_EQ(parsed.options.show_plots, c.show_plots) << Joined(c.args);
    EXPECT_EQ(parsed.options.runs, c.runs) << Joined(c.args);
    EXPECT_TRUE(c.also(parsed.options)) << Joined(c.args);
  }
}

}  // namespace
}  // namespace sortbench
