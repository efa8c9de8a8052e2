// --against with stand-in children: small scripts that write a fixed export,
// or fail, hang, die or write junk, each in the way a real child could.
#include "driver/against.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/sort_data.hpp"
#include "driver/benchmark.hpp"
#include "driver/sort_table.hpp"
#include "platform/os/child_process.hpp"
#include "report/formats.hpp"

namespace sortbench {
namespace {

namespace fs = std::filesystem;

// An export of this program's entries, each of its samples of entry k
// taking k ms, times factor_for_first for entry 1; with first_comparisons,
// every routine counted, entry 1 making that many comparisons, the others 1000.
std::string ExportText(double factor_for_first, int samples = 3, int cores = 8,
                       std::int64_t first_comparisons = 0) {
  // Every export built here carries the same runs, repeat count and element count, so two exports
  // differ only in what a test passes: the timing factor, the sample count, the cores or the
  // comparison count.
  report::RunReport run;
  run.context.runs = samples;
  run.context.system.cores = cores;
  run.context.repeat_count = REPEAT_COUNT;
  run.context.element_count = ELEMENT_COUNT;
  for (const SortEntry& entry : SortTable) {
    // Entry k's samples all take k ms, and entry 1's take factor_for_first times that: with factor
    // 1.5, entry 1 is 0.0015 s and entry 3 stays 0.003 s.
    const double wall = 1e-3 * entry.number * (entry.number == 1 ? factor_for_first : 1);
    // Entries with no routine are flagged but still get samples. Every sample is the same pair, so
    // each side's median is exactly wall.
    run.entries.push_back(
        {entry.number, std::string(entry.label), !HasRoutine(entry),
         std::vector<report::Sample>(static_cast<std::size_t>(samples), {wall, wall})});
    // Only entries with a routine get counts. Entry 1 makes first_comparisons comparisons and
    // every other entry makes 1000, so only entry 1's work can differ between two exports.
    if (first_comparisons > 0 && HasRoutine(entry)) {
      run.entries.back().counts =
          OperationCounts{entry.number == 1 ? first_comparisons : 1000, 10, 20, 0};
    }
  }
  // The statistics are summarised from the entries before export, so the JSON holds them beside
  // the raw samples.
  run.statistics = report::Summarise(run.entries, REPEAT_COUNT, ELEMENT_COUNT);
  return report::JsonExport(run);
}

class AgainstTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test processes apart. Removing the folder first clears
    // anything an earlier process with the same id left behind.
    folder_ = fs::temp_directory_path() / ("sortbench-against-test-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "tmp");
    // TMPDIR is saved and then pointed at folder/tmp, so temporary files made through it land
    // where TemporaryFilesLeft looks. TearDown restores the old value, or unsets it if there was
    // none.
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir != nullptr) saved_tmpdir_ = tmpdir;
    setenv("TMPDIR", (folder_ / "tmp").c_str(), 1);
    Write("equal.json", ExportText(1));
    Write("first-slower.json", ExportText(1.5));
  }
  void TearDown() override {
    if (saved_tmpdir_) {
      setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    fs::remove_all(folder_);
  }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(folder_ / name) << text;
  }

  // A stand-in child: notes its name in the log, then does what body says,
  // with $out the export's path.
  std::string Child(const std::string& name, const std::string& body) const {
    const fs::path path = folder_ / name;
    // The script takes the argument after --export-json as $out. It appends its name to the log
    // before the body runs, so the log records every start, even one whose body then fails.
    std::ofstream(path)
        << "#!/bin/sh\n"
           "while [ $# -gt 0 ]; do [ \"$1\" = --export-json ] && out=$2; shift; done\n"
           "echo "
        << name << " >> '" << (folder_ / "log").string() << "'\n"
        << body << "\n";
    // owner_all replaces the permission bits with read, write and execute for the owner, which is
    // what lets the script be run by path.
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
  }

  // The echoed line goes to standard output before the fixture is copied to $out.
  std::string Copying(const std::string& name, const std::string& fixture) const {
    // It writes its table to standard output first, as a real one does.
    return Child(name,
                 "echo '1 Bubble Sort' && cp '" + (folder_ / fixture).string() + "' \"$out\"");
  }

  std::string Log() const {
    std::ifstream file(folder_ / "log");
    std::string text, word;
    while (file >> word) text += (text.empty() ? "" : " ") + word;
    return text;
  }

  bool TemporaryFilesLeft() const { return !fs::is_empty(folder_ / "tmp"); }

  fs::path folder_;
  std::optional<std::string> saved_tmpdir_;
};

TEST(ThisProgramFirst, AlternatesSoThatADriftCancels) {
  std::string order;
  // In the expected string this program runs first exactly when the round number has an even count
  // of set bits: round 3 (two bits) is AB and round 7 (three bits) is BA.
  for (std::int32_t round = 0; round < 8; ++round) order += ThisProgramFirst(round) ? "AB " : "BA ";
  EXPECT_EQ(order, "AB BA BA AB BA AB AB BA ");
}

// Each round this program reports entry 1 at 1.5 ms against the other's 1 ms, and every other
// entry is equal.
TEST_F(AgainstTest, PairedRoundsFindTheOneEntryThatChanged) {
  AgainstSettings settings;
  settings.this_program = Copying("this", "first-slower.json");
  settings.other_program = Copying("other", "equal.json");
  settings.rounds = 10;
  std::vector<std::int32_t> rounds_told;
  settings.before_round = [&](std::int32_t round) { rounds_told.push_back(round); };
  const report::ChangeReport change = CompareAgainst(settings);

  // Twenty names, two per round, follow the same alternation the order test fixes, starting from
  // that test's round 0.
  EXPECT_EQ(Log(),
            "this other other this other this this other other this "
            "this other this other other this other this this other");
  // before_round is called once per round, numbered from 1.
  EXPECT_EQ(rounds_told, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  ASSERT_EQ(change.entries.size(), SortTable.size());
  // Ten rounds of one sign: p = 2/1024, times 13 entries after Holm.
  const report::EntryComparison& first = change.entries[0];
  // (1.5 − 1) / 1 = +50 %. Since every sample is equal, the interval is 50 at both ends.
  EXPECT_NEAR(first.change_percent, 50, 1e-9);
  ASSERT_TRUE(first.interval_percent);
  EXPECT_NEAR(first.interval_percent->low, 50, 1e-9);
  EXPECT_NEAR(first.test.p, 2.0 / 1024, 1e-12);
  // Holm multiplies the smallest p by the 13 entries: 13 × 2/1024 ≈ 0.0254.
  EXPECT_NEAR(first.adjusted_p, 13 * 2.0 / 1024, 1e-12);
  EXPECT_EQ(first.verdict, report::Verdict::SLOWER);
  EXPECT_NEAR(first.before_median_s, 1e-3, 1e-12);
  EXPECT_NEAR(first.now_median_s, 1.5e-3, 1e-12);
  // Identical times give a change of exactly zero and no verdict for any other entry.
  for (std::size_t e = 1; e < change.entries.size(); ++e) {
    EXPECT_EQ(change.entries[e].verdict, report::Verdict::NO_CLEAR_CHANGE) << e;
    EXPECT_DOUBLE_EQ(change.entries[e].change_percent, 0) << e;
  }
  EXPECT_TRUE(change.notes.empty());
  // The comparison leaves no file behind in the redirected TMPDIR.
  EXPECT_FALSE(TemporaryFilesLeft());

  const std::string table = report::ChangeTable(change);
  EXPECT_NE(table.find("other ms"), std::string::npos) << table;
  EXPECT_NE(table.find("+50.0 .. +50.0 %"), std::string::npos) << table;

  // Nine rounds cannot clear Holm over 13 entries: the table says so.
  settings.rounds = 9;
  const report::ChangeReport nine = CompareAgainst(settings);
  EXPECT_EQ(nine.entries[0].verdict, report::Verdict::NO_CLEAR_CHANGE);
  ASSERT_EQ(nine.notes.size(), 1u);
  EXPECT_EQ(nine.notes[0],
            "With 9 rounds no change can be clear over 13 entries; 10 rounds are enough.");
}

// The same times, but this build's Bubble Sort compares 3.1 % more: the work
// changed, which the table says beside a time that did not; an export
// without counts changes no work.
TEST_F(AgainstTest, AChangedCountIsTheWorksChangeBesideTheTimes) {
  // (1031 − 1000) / 1000 gives +3.1 % for entry 1. Every other entry counts 1000 on both sides, so
  // only entry 1 gets a work line.
  Write("counted.json", ExportText(1, 3, 8, 1000));
  Write("counted-more.json", ExportText(1, 3, 8, 1031));
  AgainstSettings settings;
  settings.this_program = Copying("this", "counted-more.json");
  settings.other_program = Copying("other", "counted.json");
  // Two rounds of equal times keep the verdict at no clear change, so the work line is the only
  // difference reported.
  settings.rounds = 2;
  const report::ChangeReport change = CompareAgainst(settings);
  ASSERT_EQ(change.entries.size(), SortTable.size());
  EXPECT_EQ(change.entries[0].work_change, "work changed: comparisons +3.1 %");
  EXPECT_EQ(change.entries[0].verdict, report::Verdict::NO_CLEAR_CHANGE);
  for (std::size_t e = 1; e < change.entries.size(); ++e) {
    EXPECT_EQ(change.entries[e].work_change, "") << e;
  }
  EXPECT_NE(report::ChangeTable(change).find("work changed: comparisons +3.1 %"),
            std::string::npos);

  // equal.json was written without counts, so a comparison with it reports no work change.
  settings.other_program = Copying("uncounted", "equal.json");
  EXPECT_EQ(CompareAgainst(settings).entries[0].work_change, "");
}

TEST_F(AgainstTest, EveryWayAChildCanFailEndsTheComparisonWithOneLine) {
  // This is text that is not an export at all.
  Write("junk.json", "Bubble Sort\n  Elaps: 0.01 s\n");
  std::string other_entries = ExportText(1);
  // 13 is the length of "\"Bubble Sort\"" with its quotes, so only entry 1's name is swapped.
  other_entries.replace(other_entries.find("\"Bubble Sort\""), 13, "\"Bobble Sort\"");
  Write("other-entries.json", other_entries);
  std::string zero = ExportText(1);
  // Every "0.001" becomes "0.000", which turns entry 1's 1 ms samples into zero.
  for (std::size_t at; (at = zero.find("0.001")) != std::string::npos;)
    zero.replace(at, 5, "0.000");
  Write("zero.json", zero);

  struct Case {
    std::string name;
    std::string body;  // the other child's; empty: a program that does not exist
    std::string message;
  };
  // The fails case writes a warning line before "no such option" and expects the message to quote
  // the latter. The hangs case leaves a background sleep behind the foreground one.
  const Case cases[] = {
      {"fails",
       "echo 'sortbench: warning: noisy' >&2; echo 'no such option' >&2; echo usage >&2; exit 3",
       "(round 1) failed with exit status 3: no such option"},
      {"hangs", "sleep 30 & sleep 30", "(round 1) did not finish within 1 s and was stopped"},
      {"dies", "kill -9 $$", "(round 1) was ended by signal 9 (Killed)"},
      {"writes_junk", "cp '" + (folder_ / "junk.json").string() + "' \"$out\"",
       "wrote no export that this sortbench can compare: cannot compare with "},
      {"writes_nothing", "exit 0", "wrote no export that this sortbench can compare: cannot read"},
      {"has_other_entries", "cp '" + (folder_ / "other-entries.json").string() + "' \"$out\"",
       "its entry 1 is \"Bobble Sort\""},
      {"times_nothing", "cp '" + (folder_ / "zero.json").string() + "' \"$out\"",
       "has the wall_s sample 0, not a time above zero"},
      {"missing", "", "cannot run " + (folder_ / "missing").string() + ": No such file"},
  };
  for (const Case& c : cases) {
    AgainstSettings settings;
    settings.this_program = Copying("this", "equal.json");
    // An empty body means the other program is a path that is never written.
    settings.other_program = c.body.empty() ? (folder_ / c.name).string() : Child(c.name, c.body);
    settings.rounds = 3;
    // A 1 s deadline lets the hanging child be stopped quickly enough for the 10 s limit below.
    settings.child_deadline_s = 1;
    const auto start = std::chrono::steady_clock::now();
    try {
      CompareAgainst(settings);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const platform::ChildFailed& failure) {
      const std::string what = failure.what();
      EXPECT_NE(what.find(c.message), std::string::npos) << c.name << ": " << what;
      // Every message about a written child starts with its path. The missing case is skipped
      // because its message starts with "cannot run".
      if (!c.body.empty()) {
        EXPECT_EQ(what.find(settings.other_program), 0u) << c.name << ": " << what;
      }
    }
    // The 10 s bound fails if the comparison waits out either 30 s sleep instead of stopping the
    // child.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.name;
    EXPECT_FALSE(TemporaryFilesLeft()) << c.name;
  }
}

TEST_F(AgainstTest, TwoSavedRunsCompareWithoutARun) {
  // Each side has eight samples. after.json slows entry 1 by half, and elsewhere.json has the same
  // times as after.json but one core instead of eight.
  Write("before.json", ExportText(1, 8));
  Write("after.json", ExportText(1.5, 8));
  Write("elsewhere.json", ExportText(1.5, 8, 1));
  Options options;
  options.compare = (folder_ / "before.json").string();
  options.compare_second = (folder_ / "after.json").string();
  options.export_json = (folder_ / "comparison.json").string();
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(CompareFilesMain(options), 0);
  const std::string table = ::testing::internal::GetCapturedStdout();
  // Eight samples a side all above: p = 0.00094, 0.012 after Holm.
  EXPECT_NE(table.find(options.compare_second + " compared with " + options.compare),
            std::string::npos)
      << table;
  std::ifstream written(options.export_json);
  std::stringstream json;
  json << written.rdbuf();
  EXPECT_NE(json.str().find("\"format\": \"sortbench-comparison\""), std::string::npos);
  std::istringstream lines(table);
  std::vector<std::string> verdicts;
  // Only lines ending in a verdict are counted, which gives one verdict per entry in table order.
  for (std::string line; std::getline(lines, line);) {
    for (const char* verdict : {"slower", "faster", "no clear change", "not comparable"}) {
      if (line.ends_with(verdict)) verdicts.push_back(verdict);
    }
  }
  ASSERT_EQ(verdicts.size(), SortTable.size()) << table;
  EXPECT_EQ(verdicts[0], "slower") << table;
  EXPECT_EQ(std::count(verdicts.begin(), verdicts.end(), "no clear change"), 12) << table;

  options.compare_second = (folder_ / "elsewhere.json").string();
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(CompareFilesMain(options), 0);
  const std::string elsewhere = ::testing::internal::GetCapturedStdout();
  // With the cores differing between the two runs, the output names them and calls the entries not
  // comparable rather than slower.
  EXPECT_NE(elsewhere.find("(the cores: 8 then 1)"), std::string::npos) << elsewhere;
  EXPECT_EQ(elsewhere.find("slower\n"), std::string::npos) << elsewhere;
  EXPECT_NE(elsewhere.find("not comparable\n"), std::string::npos) << elsewhere;

  options.compare_second = (folder_ / "missing.json").string();
  // A second file that does not exist makes CompareFilesMain return 1.
  EXPECT_EQ(CompareFilesMain(options), 1);
}

}  // namespace
}  // namespace sortbench
