// Reading a --compare file: what a comparison needs, and the hostile files
// it refuses with one line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "report/comparison.hpp"
#include "report/printable.hpp"

namespace report {
namespace {

const std::string FIXTURES = SORTBENCH_REPORT_FIXTURES;

// These three entries with no samples stand for this run when a saved file is checked. The
// messages compare the file's entry count and labels against them, as in "it holds 4 entries, this
// run 3".
std::vector<EntryTimes> FixtureEntries() {
  return {{1, "Alpha", false, {}}, {2, "Beta", false, {}}, {3, "Omega", true, {}}};
}

// The whole file is read through rdbuf. If the fixture cannot be opened, the result is an empty
// string, and the later Replaced calls then fail their EXPECT_NE.
std::string FixtureText() {
  std::ifstream file(FIXTURES + "/slow.json");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Only the first occurrence of from is replaced. If from is absent, the test fails and the text
// comes back unchanged, so a fixture edit that drops an anchor is reported rather than the
// untouched file being tested.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The macro SORTBENCH_REPORT_FIXTURES names the folder of the fixture files, and FixtureText reads
// slow.json from it.
class SavedRunTest : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test processes that run at once from sharing a folder.
  // TearDown removes the folder together with everything written in it.
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("sortbench-saved-run-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Every call writes to the same saved.json and truncates what the previous case left there.
  // Binary mode writes the bytes exactly as given.
  std::string Write(const std::string& content) {
    const std::string path = (folder_ / "saved.json").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path;
  }

  // 500 and 460 are this run's repeat count and element count, which the repeat_count refusal
  // quotes as "this run 500 of 460".
  static SavedRun Read(const std::string& path) {
    return ReadSavedRun(path, 500, 460, FixtureEntries());
  }

  // The one line that reading path fails with, checked to name the file.
  static std::string Refusal(const std::string& path) {
    // Only CompareFailed is caught, so any other exception escapes and fails the test. A file that
    // reads without error returns "(accepted)", which holds none of the expected messages, so the
    // caller's EXPECT_NE fails.
    try {
      Read(path);
    } catch (const CompareFailed& failure) {
      const std::string what = failure.what();
      // The raw path is used here, so callers pass only paths that print unchanged. The odd path
      // in StringsFromTheFileAreShownEscapedAndCut is checked separately against its escaped form.
      EXPECT_TRUE(what.starts_with("cannot compare with " + path + ": ") ||
                  what.starts_with("cannot read " + path + ": "))
          << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
      return what;
    }
    return "(accepted)";
  }

  std::filesystem::path folder_;
};

TEST_F(SavedRunTest, CarriesWhatAComparisonNeeds) {
  // Brackets inside a string are no nesting.
  const SavedRun saved = Read(Write(Replaced(
      Replaced(FixtureText(), "\"Fixture CPU\"", "\"" + std::string(100, '[') + "\""),
      "\"load_average_end\": [\n   0.1,\n   0.2,\n   0.3\n  ]", "\"load_average_end\": null")));
  // A hundred '[' inside the CPU model string would go past the 32-level nesting limit if they
  // were counted, so this passing shows that they are not.
  EXPECT_EQ(saved.format_version, 1);
  EXPECT_EQ(saved.cores, 2);
  EXPECT_EQ(saved.runs, 5);
  EXPECT_EQ(saved.cpu_model, std::string(100, '['));
  ASSERT_TRUE(saved.load_start.has_value());
  EXPECT_EQ(*saved.load_start, (LoadAverage{0.1, 0.2, 0.3}));
  // A null in place of the three load averages is accepted and read as an empty optional. The
  // start values stay as the fixture has them.
  EXPECT_FALSE(saved.load_end.has_value());
  ASSERT_EQ(saved.entries.size(), 3u);
  // Entry 2 sits at index 1, and the fixture gives it the same five values for wall and CPU times.
  EXPECT_EQ(saved.entries[1].wall_s, (std::vector<double>{0.01, 0.0102, 0.0104, 0.0106, 0.0108}));
  EXPECT_EQ(saved.entries[1].cpu_s, saved.entries[1].wall_s);
}

TEST_F(SavedRunTest, RefusesFieldsNoExportHolds) {
  const std::string good = FixtureText();
  // Outside quotes these 200000 brackets are real nesting, far past the 32-level limit. They are
  // put where the CPU model string stood.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string first_cpu = "\"cpu_s\": [\n    0.02,";
  // Each removal takes one "0.0102," sample from a single array. Removing it twice leaves entry 2
  // with 4 samples where entry 1 has 5.
  const std::string beta_sample = "0.0102,\n    ";
  struct Case {
    const char* name;
    std::string content;
    std::string message;
  };
  // The large whole numbers would turn into accepted values if they wrapped. 4294967796 wraps to
  // 500 and 4294967297 to 1, while 2^64 - 1 lies outside any signed 64-bit value. 1e-400
  // underflows to 0, and 5e-324 is the least denormal.
  const Case cases[] = {
      {"deep nesting", Replaced(good, "\"Fixture CPU\"", deep),
       "it is not a sortbench export (nested deeper than 32 levels)"},
      {"a number beyond a double", Replaced(good, "0.021,", "1e400,"),
       "it is not a sortbench export (a number beyond the range of a double)"},
      {"empty", "", "it is empty"},
      // 64-bit whole numbers, never wrapped to 32 bits.
      {"repeat_count 2^32 + 500", Replaced(good, "\"repeat_count\": 500", "\"repeat_count\": 4294967796"),
       "it timed 4294967796 sorts of 460 elements per run, this run 500 of 460"},
      {"entry number 2^32 + 1", Replaced(good, "\"number\": 1,", "\"number\": 4294967297,"),
       "\"number\" is 4294967297, not from 0 to 2147483647"},
      {"format_version 2^32 + 1",
       Replaced(good, "\"format_version\": 1", "\"format_version\": 4294967297"),
       "its format version is 4294967297, this sortbench reads versions 1 to 2"},
      {"format_version 2^64 - 1",
       Replaced(good, "\"format_version\": 1", "\"format_version\": 18446744073709551615"),
       "its format version is 18446744073709551615"},
      {"cores -1", Replaced(good, "\"cores\": 2", "\"cores\": -1"), "\"cores\" is -1"},
      // The samples, which the comparison divides by and ranks.
      {"a zero sample", Replaced(good, "0.021,", "0,"), "entry 1 has the wall_s sample 0, not a time above zero"},
      {"an underflow to zero", Replaced(good, "0.021,", "1e-400,"), "the wall_s sample 0,"},
      {"a negative sample", Replaced(good, "0.021,", "-0.01,"), "the wall_s sample -0.01,"},
      {"a denormal sample", Replaced(good, "0.021,", "5e-324,"), "the wall_s sample 5e-324,"},
      {"a negative CPU time", Replaced(good, first_cpu, "\"cpu_s\": [\n    -0.02,"),
       "entry 1 has the cpu_s sample -0.02, not a time of zero or more"},
      {"fewer CPU times", Replaced(good, first_cpu, "\"cpu_s\": ["),
       "entry 1 has 5 wall_s samples and 4 cpu_s"},
      {"no CPU times", Replaced(good, "\"cpu_s\"", "\"cpu\""), "entry 1 has no cpu_s samples"},
      {"runs unlike the samples", Replaced(good, "\"runs\": 5", "\"runs\": 7"),
       "it says 7 runs, its entries hold 5 samples each"},
      {"entries of unlike length", Replaced(Replaced(good, beta_sample, ""), beta_sample, ""),
       "entry 2 has 4 samples, entry 1 5"},
      {"a load average of two", Replaced(good, "0.2,\n   0.3\n", "0.2\n"),
       "\"load_average_start\" is not three load averages"},
      {"more entries than this run",
       Replaced(good, "\"entries\": [",
                "\"entries\": [{\"number\": 4, \"label\": \"Extra\", \"wall_s\": [1, 1, 1, 1, 1], "
                "\"cpu_s\": [1, 1, 1, 1, 1]},"),
       "it holds 4 entries, this run 3"},
  };
  // Each case only needs its message to appear somewhere in the refusal. Refusal itself checks the
  // prefix and that the refusal is a single line.
  for (const Case& c : cases) {
    const std::string what = Refusal(Write(c.content));
    EXPECT_NE(what.find(c.message), std::string::npos) << c.name << ": " << what;
  }
}

TEST_F(SavedRunTest, RefusesWhatIsNoFileOrLargerThanAnyExport) {
  // The bound holds to the byte, for what the file says of its size (a
  // sparse file costs nothing to make) and for what is read.
  const std::string at_bound = (folder_ / "at-bound.json").string();
  // The padding spaces are whitespace after the JSON, so a file of exactly SAVED_RUN_MAX_BYTES is
  // still read and accepted.
  std::string padded = FixtureText();
  padded.resize(SAVED_RUN_MAX_BYTES, ' ');
  std::ofstream(at_bound, std::ios::binary) << padded;
  EXPECT_EQ(Read(at_bound).runs, 5);
  const std::string sparse = (folder_ / "sparse.json").string();
  std::ofstream(sparse).close();
  // resize_file reports one byte over the bound without any data being written, so the refusal has
  // to come from the size the file claims.
  std::filesystem::resize_file(sparse, SAVED_RUN_MAX_BYTES + 1);
  EXPECT_NE(Refusal(sparse).find(": it holds " + std::to_string(SAVED_RUN_MAX_BYTES + 1) +
                                 " bytes, more than the 4 MiB that any export stays within"),
            std::string::npos);

  // Each of these paths exists but is no regular file. /proc/self/mem reports no size, so it is
  // refused only when the read itself fails.
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {folder_.string(), "it is a folder"},
      {"/dev/zero", "it is a device, not a file"},
      {"/dev/null", "it is a device, not a file"},
      // A file of /proc that claims no size and fails to be read.
      {"/proc/self/mem", "cannot read /proc/self/mem: Input/output error"},
  };
  // Each case needs only its message to appear. Refusal also checks that the text starts with the
  // path or with "cannot read".
  for (const auto& c : cases) {
    const std::string what = Refusal(c.path);
    EXPECT_NE(what.find(c.message), std::string::npos) << c.path << ": " << what;
  }
}

TEST_F(SavedRunTest, APipeIsReadAndAFifoWithoutWriterEndsAtOnce) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string text = FixtureText();
  // Nothing reads the pipe yet, so this write completes only if the whole fixture fits in the
  // pipe's buffer.
  ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(ends[1]);
  // Opening /dev/fd/N reads the pipe by path, the way a shell hands over the output of <(...).
  EXPECT_EQ(Read("/dev/fd/" + std::to_string(ends[0])).runs, 5) << "a shell's <(...)";
  ::close(ends[0]);

  // A pipe tells no size: the bound holds for what is read. The reader takes
  // every byte before it refuses, so the writer never meets a closed pipe.
  ASSERT_EQ(::pipe(ends), 0);
  // The writer sends one byte past the bound. It loops because a pipe write can be partial, and it
  // stops on an error or a zero return.
  std::thread writer([write_end = ends[1]] {
    const std::string spaces(SAVED_RUN_MAX_BYTES + 1, ' ');
    for (std::size_t done = 0; done < spaces.size();) {
      const ssize_t wrote = ::write(write_end, spaces.data() + done, spaces.size() - done);
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    ::close(write_end);
  });
  // The refusal must come before the join, because the writer stays blocked until the reader has
  // drained the pipe.
  const std::string too_much = Refusal("/dev/fd/" + std::to_string(ends[0]));
  writer.join();
  ::close(ends[0]);
  EXPECT_NE(too_much.find(": it holds more than the 4 MiB"), std::string::npos) << too_much;

  const std::string fifo = (folder_ / "fifo.json").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Running the read in async lets a reader that hangs on the FIFO be caught by the timeout
  // instead of stalling the whole suite.
  std::future<std::string> refusal = std::async(std::launch::async, [&] { return Refusal(fifo); });
  if (refusal.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // A writer that opens and closes at once lets the reading end.
    ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    ADD_FAILURE() << "reading a FIFO without a writer still waits after 10 s";
  }
  EXPECT_NE(refusal.get().find(": nothing was written to it"), std::string::npos);
}

TEST_F(SavedRunTest, StringsFromTheFileAreShownEscapedAndCut) {
  // The label carries JSON escapes for a control byte and a newline, followed by 100000 'x'. The
  // refusal must show both escaped, cut the label with "...", and stay under 300 bytes.
  const std::string label = "Be\\u001b[2Jta\\n" + std::string(100000, 'x');
  const std::string what = Refusal(Write(Replaced(FixtureText(), "\"Beta\"", "\"" + label + "\"")));
  EXPECT_NE(what.find("its entry 2 is \"Be\\x1b[2Jta\\nxxx"), std::string::npos) << what;
  EXPECT_NE(what.find("x...\", this run's entry 2 \"Beta\""), std::string::npos) << what;
  EXPECT_LT(what.size(), 300u);

  // This file is never created. The message names it by its Printable form, so it is checked here
  // directly rather than through Refusal, which matches the raw path.
  const std::string odd_path = (folder_ / "a\nb\x1b[1m.json").string();
  const std::string shown = Printable(odd_path);
  EXPECT_EQ(shown.find('\n'), std::string::npos);
  try {
    Read(odd_path);
    ADD_FAILURE() << "a missing file accepted";
  } catch (const CompareFailed& failure) {
    EXPECT_EQ(std::string(failure.what()), "cannot read " + shown + ": No such file or directory");
  }
}

TEST_F(SavedRunTest, TheComparisonShowsTheFilesStringsEscaped) {
  const SavedRun saved = Read(Write(Replaced(
      Replaced(FixtureText(), "\"Fixture CPU\"", "\"CPU\\u001b]0;title\\u0007\""),
      "\"version\": \"1.0.0\"", "\"version\": \"1\\r\\n2\"")));
  RunReport run;
  run.context.runs = 5;
  run.entries = FixtureEntries();
  // This run takes the saved wall samples as both its wall and its CPU times, so the comparison
  // has matching data and the table prints its header.
  for (std::size_t i = 0; i < run.entries.size(); ++i) {
    for (const double wall : saved.entries[i].wall_s) run.entries[i].samples.push_back({wall, wall});
  }
  run.statistics = Summarise(run.entries, 500, 460);
  const std::string table = ChangeTable(CompareSaved(saved, SavedRunOf(run), 2));
  // In the header, a carriage return shows as \x0d and a newline as \n, the same forms Printable
  // uses.
  EXPECT_NE(table.find(", CPU\\x1b]0;title\\x07, sortbench 1\\x0d\\n2):\n"), std::string::npos)
      << table;
}

// The cases cover control bytes, the backslash, a C1 control, invalid bytes, an overlong form, a
// surrogate and a truncated sequence. Each of these is shown byte by byte as \xNN, while valid
// printable UTF-8 passes unchanged.
TEST(Printable, EscapesWhatATerminalActsOnAndCutsLongText) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"Quick Sort", "Quick Sort"},
      {"a\nb\tc\\d", "a\\nb\\tc\\\\d"},
      {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f"},
      {std::string("nul\0!", 5), "nul\\x00!"},
      {"Ünïcødé ✓", "Ünïcødé ✓"},
      {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},    // U+009B, a C1 control
      {"\xff\xfe", "\\xff\\xfe"},             // no UTF-8
      {"\xc0\xaf", "\\xc0\\xaf"},             // an overlong '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},    // a surrogate
      {"cut \xe2\x9c", "cut \\xe2\\x9c"},     // a sequence cut short
  };
  for (const auto& c : cases) EXPECT_EQ(Printable(c.text), c.shown) << c.shown;

  EXPECT_EQ(Printable(std::string(100, 'a')), std::string(100, 'a'));
  // The default limit is 100 characters. Text longer than that keeps its first 100 and gains
  // "...".
  EXPECT_EQ(Printable(std::string(101, 'a')), std::string(100, 'a') + "...");
  // Characters, not bytes: a cut never parts a sequence.
  std::string accents;
  for (int i = 0; i < 6; ++i) accents += "é";
  EXPECT_EQ(Printable(accents, 5), "ééééé...");
  // The limit counts input characters, so each newline counts as one even though it is shown as
  // two.
  EXPECT_EQ(Printable("\n\n\n", 2), "\\n\\n...");
}

}  // namespace
}  // namespace report
