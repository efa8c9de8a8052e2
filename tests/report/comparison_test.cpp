// --compare on fixture exports with known answers, and the files it refuses.
#include "report/comparison.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include "report/formats.hpp"

namespace report {
namespace {

// Every fixture path is this folder joined with a slash to the file's name.
// SORTBENCH_REPORT_FIXTURES must be defined as a string when the test is built, or this line does
// not compile.
const std::string FIXTURES = SORTBENCH_REPORT_FIXTURES;

// These are the three entries the fixtures were written for, in their order. ReadSavedRun checks a
// file's entries against this list (renaming Beta is refused as entry 2), and RunOf pairs the
// saved entries with these by position. Samples start empty; RunOf fills them.
std::vector<EntryTimes> FixtureEntries() {
  return {{1, "Alpha", false, {}}, {2, "Beta", false, {}}, {3, "Omega", true, {}}};
}

// A run as this program would have measured it, from a fixture's samples.
RunReport RunOf(const SavedRun& saved) {
  // Rebuilds a measured run from a saved one. The context uses the same 500 sorts of 460 elements
  // that Read checks files against, and each saved wall time becomes a sample. Summarise runs only
  // after every entry has its samples, since it works from them. The saved run must hold at least
  // the three fixture entries, in their order.
  RunReport run;
  run.context.runs = saved.runs;
  run.context.repeat_count = 500;
  run.context.element_count = 460;
  run.entries = FixtureEntries();
  for (std::size_t i = 0; i < run.entries.size(); ++i) {
    // Each wall time is used as the processor time too, so every sample shows the thread holding
    // the processor for the whole of its wall time.
    for (const double wall : saved.entries[i].wall_s) run.entries[i].samples.push_back({wall, wall});
  }
  run.statistics = Summarise(run.entries, 500, 460);
  return run;
}

SavedRun Read(const std::string& name) {
  // A file must match 500, 460 and the three entries. Anything else makes ReadSavedRun throw
  // CompareFailed, as the last test shows.
  return ReadSavedRun(FIXTURES + "/" + name, 500, 460, FixtureEntries());
}

TEST(Compare, KnownAnswersEachWay) {
  const SavedRun slow = Read("slow.json");
  const SavedRun fast = Read("fast.json");
  // Besides the samples, the fixture's header carries the run count and the processor's name.
  EXPECT_EQ(slow.runs, 5);
  EXPECT_EQ(slow.cpu_model, "Fixture CPU");

  // Alpha's five samples all lie below the earlier five: U = 0, p = 0.0122,
  // 0.0366 after Holm over three entries, and the shift's interval lies
  // far beyond the threshold.
  const std::vector<EntryComparison> now_faster = Compare(RunOf(fast), slow);
  ASSERT_EQ(now_faster.size(), 3u);
  EXPECT_EQ(now_faster[0].verdict, Verdict::FASTER);
  // The change is the current median over the earlier one, less one. Alpha's median falls from 22
  // to 12, so (12 − 22) / 22 gives −45.45 %.
  EXPECT_NEAR(now_faster[0].change_percent, -10.0 / 22 * 100, 1e-9);
  EXPECT_NEAR(now_faster[0].test.p, 0.0121858, 1e-6);
  // Holm over three entries: Alpha's p is the smallest of the three, so it is multiplied by the
  // full count, 3 × 0.0122 = 0.0366.
  EXPECT_NEAR(now_faster[0].adjusted_p, 3 * 0.0121858, 1e-6);
  ASSERT_TRUE(now_faster[0].interval_percent);
  // The interval lies wholly below −2 %, its upper end included.
  EXPECT_LT(now_faster[0].interval_percent->high, -2);
  // Beta's samples interleave: U = 15 of 25, p = 0.676.
  EXPECT_EQ(now_faster[1].verdict, Verdict::NO_CLEAR_CHANGE);
  EXPECT_NEAR(now_faster[1].test.p, 0.6761, 1e-4);
  // The medians are 0.0104 before and 0.0105 now. That is a change of about +1 % which the test
  // cannot tell from the spread.
  EXPECT_NEAR(now_faster[1].change_percent, (0.0105 / 0.0104 - 1) * 100, 1e-9);
  // The same samples: no change at all.
  EXPECT_EQ(now_faster[2].verdict, Verdict::NO_CLEAR_CHANGE);
  // Omega's samples are the same in both files, so p is exactly 1 and the change exactly 0.
  EXPECT_DOUBLE_EQ(now_faster[2].test.p, 1);
  EXPECT_DOUBLE_EQ(now_faster[2].change_percent, 0);

  // Swapped, the same pair reads the other way: 22 over 12 gives +83.3 %, not +45.5 %, because the
  // earlier median is now 12.
  const std::vector<EntryComparison> now_slower = Compare(RunOf(slow), fast);
  EXPECT_EQ(now_slower[0].verdict, Verdict::SLOWER);
  EXPECT_NEAR(now_slower[0].change_percent, 10.0 / 12 * 100, 1e-9);
  EXPECT_EQ(now_slower[1].verdict, Verdict::NO_CLEAR_CHANGE);

  // Two saved runs are set side by side. SavedRunOf turns the fast run back into the saved form,
  // slow is the earlier run, and 2 is the threshold in percent. In Alpha's row, 0.037 is the
  // Holm-adjusted p at three places.
  const std::string table = ChangeTable(CompareSaved(slow, SavedRunOf(RunOf(fast)), 2));
  std::istringstream lines(table);
  std::string line;
  // The loop has no body: reading in the condition stops at the first line that names Alpha.
  while (std::getline(lines, line) && line.find("Alpha") == std::string::npos) {
  }
  std::istringstream words(line);
  std::vector<std::string> cells;
  // Splitting on whitespace keeps the column widths out of the check. The percent signs and the
  // two dots come out as words of their own.
  for (std::string word; words >> word;) cells.push_back(word);
  // The 3rd and 23rd of the 25 ratios of times: 10/22 - 1 and 13/20 - 1.
  EXPECT_EQ(cells, (std::vector<std::string>{"1", "Alpha", "22.000", "12.000", "-45.5", "%",
                                             "-54.5", "..", "-35.0", "%", "0.037", "faster"}))
      << table;
  EXPECT_NE(table.find("no clear change"), std::string::npos);
  EXPECT_EQ(table.find("no change can be clear"), std::string::npos) << "5 runs each are enough";
}

TEST(Compare, AClearChangeWithinTheThresholdIsNoClearChange) {
  // Alpha's samples barely spread, and every one is 1 % slower now: the
  // test is clear, but the change lies within a threshold of 2 %.
  SavedRun before = Read("slow.json");
  // These five samples lie within 0.2 % of each other, so even a 1 % shift separates them
  // completely.
  before.entries[0].wall_s = {0.02, 0.02001, 0.02002, 0.02003, 0.02004};
  // Processor times equal to the wall times leave MachineChange nothing to name, so the verdict
  // comes from the samples alone.
  before.entries[0].cpu_s = before.entries[0].wall_s;
  SavedRun now = before;
  // Scaled by 1.01, the least current sample, 0.0202, lies above the greatest earlier one,
  // 0.02004. The samples do not overlap, and the test is as clear as five against five allows,
  // while the shift stays near 1 %.
  for (double& wall : now.entries[0].wall_s) wall *= 1.01;
  now.entries[0].cpu_s = now.entries[0].wall_s;
  const ChangeReport within = CompareSaved(before, now, 2);
  EXPECT_LT(within.entries[0].adjusted_p, 0.05);
  EXPECT_EQ(within.entries[0].verdict, Verdict::NO_CLEAR_CHANGE);
  // Only the threshold changed. At 0.5 % the same 1 % shift lies beyond it, and the verdict turns
  // to SLOWER.
  EXPECT_EQ(CompareSaved(before, now, 0.5).entries[0].verdict, Verdict::SLOWER);
}

TEST(Compare, RunsOnMachinesThatDifferAreNotComparable) {
  const SavedRun before = Read("slow.json");
  struct Case {
    const char* name;
    std::function<void(SavedRun&)> change;
    std::string reason;  // empty: comparable
  };
  // share(f) sets every processor time in the current run to f times its wall time. For example,
  // share(0.85) has the thread holding the processor for 85 % of each sample.
  const auto share = [](double fraction) {
    return [fraction](SavedRun& run) {
      for (SavedEntry& entry : run.entries) {
        for (std::size_t i = 0; i < entry.cpu_s.size(); ++i) entry.cpu_s[i] = fraction * entry.wall_s[i];
      }
    };
  };
  // The earlier run, slow.json, shows load 0.10 on 2 cores and a full processor share. Small
  // differences, such as load 0.5 or a 96 % share, are not named. Readings that are missing or
  // zero (no load, no processor times, a clock that never moved) also count as alike, not as a
  // difference.
  const Case cases[] = {
      {"alike", [](SavedRun&) {}, ""},
      {"a little more load", [](SavedRun& run) { run.load_end = LoadAverage{0.5, 0.3, 0.3}; }, ""},
      {"more load", [](SavedRun& run) { run.load_end = LoadAverage{1.2, 0.5, 0.3}; },
       "the load average: 0.10 then 1.20 on 2 cores"},
      {"no load known", [](SavedRun& run) { run.load_start = run.load_end = std::nullopt; }, ""},
      {"other cores", [](SavedRun& run) { run.cores = 1; }, "the cores: 2 then 1"},
      {"less processor", share(0.85), "the thread had the processor 100 % then 85 % of the wall time"},
      {"a little less processor", share(0.96), ""},
      {"no processor times", [](SavedRun& run) { for (SavedEntry& e : run.entries) e.cpu_s.clear(); }, ""},
      {"a clock that never moved", share(0), ""},
  };
  for (const Case& c : cases) {
    SavedRun now = before;
    c.change(now);
    // MachineChange returns the reasons as text, empty when the two machines count as alike.
    EXPECT_EQ(MachineChange(before, now), c.reason) << c.name;
    const ChangeReport report = CompareSaved(before, now, 2);
    for (const EntryComparison& entry : report.entries) {
      // A machine difference marks every entry NOT_COMPARABLE; without one, no entry is.
      EXPECT_EQ(entry.verdict == Verdict::NOT_COMPARABLE, !c.reason.empty()) << c.name;
    }
  }
  SavedRun both = before;
  both.cores = 1;
  both.load_end = LoadAverage{5, 1, 1};
  // With two differences both are named, cores before load, joined by a semicolon.
  EXPECT_EQ(MachineChange(before, both), "the cores: 2 then 1; the load average: 0.10 then 5.00 on 2 cores");
  const std::string table = ChangeTable(CompareSaved(before, both, 2));
  // The table explains the verdict and gives the reasons in brackets after it.
  EXPECT_NE(table.find("Not comparable: the machine was not alike in both runs (the cores"),
            std::string::npos)
      << table;
}

TEST(Compare, SaysWhenTooFewRunsCanShowAnything) {
  SavedRun saved = Read("slow.json");
  RunReport run = RunOf(Read("fast.json"));
  // Each entry is cut to its first sample and the statistics are recomputed. Runs, samples and
  // statistics then all describe a one-run export.
  for (EntryTimes& entry : run.entries) entry.samples.resize(1);
  run.context.runs = 1;
  run.statistics = Summarise(run.entries, 500, 460);
  const ChangeReport report = CompareSaved(saved, SavedRunOf(run), 2);
  // One sample against five is still compared, not refused; it only cannot give a clear change.
  EXPECT_EQ(report.entries[0].verdict, Verdict::NO_CLEAR_CHANGE) << "one sample shows no clear change";
  // The table says why, naming both run counts and the number of entries.
  EXPECT_NE(ChangeTable(report).find("With 1 and 5 runs no change can be clear over 3 entries"),
            std::string::npos);
}

TEST(Compare, AnExportReadsBackAsItWasWritten) {
  const RunReport run = RunOf(Read("fast.json"));
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "sortbench-compare-roundtrip.json";
  // The export goes through a real file because ReadSavedRun reads from a path.
  std::ofstream(path) << JsonExport(run);
  const SavedRun saved = ReadSavedRun(path.string(), 500, 460, FixtureEntries());
  // The file is removed before any assertion, so a failing check leaves nothing behind in the
  // temporary folder.
  std::filesystem::remove(path);
  ASSERT_EQ(saved.entries.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(saved.entries[i].wall_s.size(), run.entries[i].samples.size());
    for (std::size_t j = 0; j < saved.entries[i].wall_s.size(); ++j) {
      // EXPECT_EQ, not EXPECT_NEAR: a time must survive writing and reading without changing at
      // all.
      EXPECT_EQ(saved.entries[i].wall_s[j], run.entries[i].samples[j].wall_s) << "exactly";
    }
  }
}

// Version 2 holds the input and the counts; a version 1 file (the fixtures)
// has neither and timed the default input.
TEST(Compare, CountsAndInputReadBackAndChangedCountsAreNamed) {
  RunReport run = RunOf(Read("fast.json"));
  // The fixtures are version 1 files: they read back with the input random and with no counts.
  EXPECT_EQ(Read("fast.json").input, "random");
  EXPECT_FALSE(Read("fast.json").entries[0].counts);
  run.context.input = "descending";
  // Only the first two entries get counts; the third has none. From the checks below, the four
  // numbers are the comparisons, a second count, the writes and the working bytes.
  run.entries[0].counts = sortbench::OperationCounts{1000, 400, 800, 1024};
  run.entries[1].counts = sortbench::OperationCounts{2000, 0, 10, 0};
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "sortbench-compare-counts.json";
  std::ofstream(path) << JsonExport(run);
  const SavedRun saved = ReadSavedRun(path.string(), 500, 460, FixtureEntries());
  std::filesystem::remove(path);
  EXPECT_EQ(saved.input, "descending");
  ASSERT_TRUE(saved.entries[0].counts);
  EXPECT_EQ(saved.entries[0].counts->writes, 800);
  EXPECT_EQ(saved.entries[0].counts->working_bytes, 1024);
  // An entry written without counts reads back without them, not as zeros.
  EXPECT_FALSE(saved.entries[2].counts);

  // CheckSameInput throws CompareFailed when the saved input differs from this run's, and the
  // message quotes both names.
  EXPECT_NO_THROW(CheckSameInput(saved, "descending"));
  try {
    CheckSameInput(saved, "random");
    ADD_FAILURE() << "another input compared";
  } catch (const CompareFailed& failure) {
    EXPECT_NE(std::string(failure.what()).find("it sorted the input \"descending\", this run "
                                               "\"random\""),
              std::string::npos)
        << failure.what();
  }

  // The same counts: nothing to say; changed ones with their change.
  RunReport now = run;
  // Going from 1000 to 1031 comparisons is +3.1 %, and from 10 to 5 writes is −50.0 %.
  now.entries[0].counts->comparisons = 1031;
  now.entries[1].counts->writes = 5;
  const std::string table = ChangeTable(CompareSaved(saved, SavedRunOf(now), 2));
  // A work change is written after the verdict, following a semicolon.
  EXPECT_NE(table.find("no clear change; work changed: comparisons +3.1 %"), std::string::npos) << table;
  EXPECT_NE(table.find("work changed: writes -50.0 %"), std::string::npos) << table;
  // There is no text when the counts are equal or one side has none. From zero there is no
  // percent, so the text says "from 0".
  EXPECT_EQ(WorkChange(saved.entries[0].counts, saved.entries[0].counts), "");
  EXPECT_EQ(WorkChange(std::nullopt, now.entries[0].counts), "");
  EXPECT_EQ(WorkChange(sortbench::OperationCounts{0, 0, 0, 0}, sortbench::OperationCounts{5, 0, 0, 0}),
            "work changed: comparisons from 0");
}

// Reads a fixture whole, so a case can change its text before writing it out again.
std::string FixtureText(const std::string& name) {
  std::ifstream file(FIXTURES + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Replaces the first occurrence only. If the text is missing, EXPECT_NE fails and names it, but
// the text comes back unchanged, so that case then runs on the good file and also fails as
// accepted.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(Compare, RefusesFilesItCannotSetBesideThisRun) {
  const std::string good = FixtureText("slow.json");
  struct Case {
    const char* name;
    std::string content;  // written to a file; empty: no file at all
    std::string message;
  };
  // Each case breaks one thing in an otherwise good file. The wall samples are emptied by renaming
  // the list to old, the first 0.021 is made a string, a file with no input claims version 2, and
  // for the missing file nothing is written at all.
  const Case cases[] = {
      {"another REPEAT_COUNT", Replaced(good, "\"repeat_count\": 500", "\"repeat_count\": 400"),
       "it timed 400 sorts of 460 elements per run, this run 500 of 460 (REPEAT_COUNT and "
       "ELEMENT_COUNT must be the same)"},
      {"another ELEMENT_COUNT", Replaced(good, "\"element_count\": 460", "\"element_count\": 1000"),
       "it timed 500 sorts of 1000 elements per run"},
      {"not JSON", "Bubble Sort\n  Elaps:  0.0115432 s\n", "it is not a sortbench export (not JSON)"},
      {"other JSON", "{\"benchmarks\": []}", "it is not a sortbench export (no \"format\""},
      {"a JSON array", "[1, 2, 3]", "it is not a sortbench export"},
      {"a later format", Replaced(good, "\"format_version\": 1", "\"format_version\": 3"),
       "its format version is 3, this sortbench reads versions 1 to 2"},
      {"version 2 without its input", Replaced(good, "\"format_version\": 1", "\"format_version\": 2"),
       "it is not a sortbench export (no input)"},
      {"no samples", Replaced(good, "\"wall_s\": [", "\"wall_s\": [], \"old\": ["),
       "entry 1 has no wall_s samples"},
      {"a sample that is text", Replaced(good, "0.021,", "\"0.021\","), "a sample that is no number"},
      {"other entries", Replaced(good, "\"Beta\"", "\"Gamma\""),
       "its entry 2 is \"Gamma\", this run's entry 2 \"Beta\""},
      {"a missing file", "", "cannot read"},
  };
  // All cases share one path, removed before each case so that no earlier case's file remains
  // where none should exist.
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "sortbench-refused.json";
  for (const Case& c : cases) {
    std::filesystem::remove(path);
    if (!c.content.empty()) std::ofstream(path) << c.content;
    try {
      ReadSavedRun(path.string(), 500, 460, FixtureEntries());
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const CompareFailed& failure) {
      const std::string what = failure.what();
      EXPECT_NE(what.find(c.message), std::string::npos) << c.name << ": " << what;
      // Whatever the fault, the message must begin with "cannot compare with" or "cannot read"
      // followed by the path, so it always says which file was refused.
      EXPECT_EQ(what.find("cannot compare with " + path.string()) == 0 ||
                    what.find("cannot read " + path.string()) == 0,
                true)
          << c.name << ": " << what;
    }
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace report
