// Whole runs of the benchmark on the virtual clock and the in-memory screen.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "data/sort_data.hpp"
#include "driver/benchmark.hpp"
#include "driver/sort_table.hpp"
#include "platform/keyboard.hpp"
#include "platform/random.hpp"
#include "platform/screen.hpp"
#include "platform/text.hpp"
#include "support/screen_probe.hpp"
#include "support/virtual_clock.hpp"

namespace sortbench {
namespace {

using platform::testing::LitPixels;
using platform::testing::Pixel;
using platform::testing::ReadTextRow;
using platform::testing::VirtualClock;

constexpr int RESULTS_COLUMN = 59;
constexpr platform::TextCursor AFTER_CLOSING_WORD{30, 72};
constexpr int FINAL_WAIT_SLEEPS = 3;

// What one run did, entry by entry, as seen from outside: the sleeps, and the
// plot square as it stood when the entry's end state was marked.
struct EntryObservation {
  std::vector<std::int32_t> sleeps;
  std::vector<Pixel> marked;  // light-green pixels during the end-state pause
  std::vector<Pixel> lit;     // every lit pixel of the square then
};

struct RunObservation {
  int exit_status = -1;
  std::array<EntryObservation, ENTRY_COUNT + 1> entries;  // [0]: before any entry
  std::vector<std::int32_t> final_wait_sleeps;

  const EntryObservation& Entry(int k) const { return entries[static_cast<std::size_t>(k)]; }
};

// The entry whose label was printed last: labels appear in order, one per entry.
int CurrentEntry() {
  for (int k = ENTRY_COUNT; k >= 1; --k) {
    if (!LitPixels((RESULTS_COLUMN - 1) * 8, (2 * k - 2) * 16, RESULTS_COLUMN * 8 - 1,
                   (2 * k - 1) * 16 - 1)
             .empty()) {
      return k;
    }
  }
  return 0;
}

std::vector<Pixel> PixelsOfColour(platform::ColourIndex colour) {
  std::vector<Pixel> found;
  for (const Pixel p : LitPixels(0, 0, ELEMENT_COUNT, ELEMENT_COUNT)) {
    if (platform::PixelAt(p.x, p.y) == colour) found.push_back(p);
  }
  return found;
}

RunObservation RunBenchmark(const std::vector<std::string>& args, bool key_during_run = false) {
  RunObservation run;
  platform::RestartRandom();
  platform::TestAndClearKey();
  PlotWhileSorting = 0;
  VirtualClock clock;
  bool in_final_wait = false;
  clock.before_sleep = [&](std::int64_t, std::int32_t ms) {
    if (platform::CursorPosition() == AFTER_CLOSING_WORD) in_final_wait = true;
    if (in_final_wait) {
      run.final_wait_sleeps.push_back(50);
      if (run.final_wait_sleeps.size() == FINAL_WAIT_SLEEPS) platform::PressKey();
      return;
    }
    EntryObservation& entry = run.entries[static_cast<std::size_t>(CurrentEntry())];
    entry.sleeps.push_back(ms);
    // Only the end-state pause and the slowest plots sleep 50 ms at a time.
    if (ms != 50) return;
    std::vector<Pixel> marked = PixelsOfColour(platform::COLOUR_LIGHT_GREEN);
    if (!marked.empty()) {
      entry.marked = std::move(marked);
      entry.lit = LitPixels(0, 0, ELEMENT_COUNT, ELEMENT_COUNT);
    }
  };
  if (key_during_run) platform::PressKey();
  run.exit_status = BenchmarkMain(args);
  return run;
}

std::size_t CountOf(const std::vector<std::int32_t>& sleeps, std::int32_t ms) {
  return static_cast<std::size_t>(std::count(sleeps.begin(), sleeps.end(), ms));
}

std::vector<Pixel> Diagonal() {
  std::vector<Pixel> points;
  for (int i = 1; i <= ELEMENT_COUNT; ++i) points.push_back({i, i});
  return points;
}

void ExpectResultsColumnAndStatusRow() {
  for (int k = 1; k <= ENTRY_COUNT; ++k) {
    const std::string label(EntryNumber(k).label);
    EXPECT_EQ(ReadTextRow(2 * k - 1, RESULTS_COLUMN, 80),
              label + std::string(static_cast<std::size_t>(22) - label.size(), ' '));
    // The virtual clock stands still while nothing sleeps: every time is zero.
    EXPECT_EQ(ReadTextRow(2 * k, RESULTS_COLUMN, 80), "  Elaps:  0.0000000 s ");
  }
  for (int row = 27; row <= 29; ++row) {
    EXPECT_EQ(ReadTextRow(row, RESULTS_COLUMN, 80), std::string(22, ' '));
  }
  EXPECT_EQ(ReadTextRow(30, 1, 80), std::string(59, ' ') + "verdisch........" + std::string(5, ' '));
  EXPECT_TRUE(LitPixels(0, 461, 639, 463).empty());
  EXPECT_TRUE(LitPixels(461, 0, 463, 479).empty());
}

class WholeRunTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ShowPlots = 0;
    PlotWhileSorting = 0;
    platform::TestAndClearKey();
  }
};

TEST_F(WholeRunTest, WithPlotsShowsEveryRoutineAtWork) {
  const RunObservation run = RunBenchmark({});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(run.Entry(0).sleeps.empty());
  EXPECT_EQ(run.final_wait_sleeps.size(), FINAL_WAIT_SLEEPS) << "the final wait waits for a key";

  // Plots of each show run, told apart by their pauses; every entry ends with
  // its 500 ms end-state pause (ten sleeps of 50 ms).
  const std::map<int, std::size_t> ten_ms_plots{
      {1, 459}, {2, 105}, {3, 459}, {4, 459}, {10, 443}};
  for (const auto& [k, plots] : ten_ms_plots) {
    EXPECT_EQ(CountOf(run.Entry(k).sleeps, 10), plots) << EntryNumber(k).label;
  }
  EXPECT_EQ(CountOf(run.Entry(6).sleeps, 1), 2285u) << "Shell Sort 2";
  EXPECT_EQ(CountOf(run.Entry(8).sleeps, 1), 460u) << "Rapid Sort";
  EXPECT_EQ(CountOf(run.Entry(5).sleeps, 50), 8 * 6 + 10u) << "Shell Sort: eight 300 ms plots";
  EXPECT_EQ(run.Entry(12).sleeps, std::vector<std::int32_t>(10, 50)) << "NX_QSort sorts nothing";
  for (const int k : {7, 9, 11, 13}) {
    EXPECT_GT(run.Entry(k).sleeps.size(), 10u) << EntryNumber(k).label << " plots its passes";
  }

  // Every routine leaves the array sorted: its end state marks the diagonal,
  // over a last progress plot that showed the same points.
  for (int k = 1; k <= ENTRY_COUNT; ++k) {
    if (k == 12) continue;
    EXPECT_EQ(run.Entry(k).marked, Diagonal()) << EntryNumber(k).label;
    EXPECT_EQ(run.Entry(k).lit, Diagonal()) << EntryNumber(k).label;
  }
  // The entry without a routine marks a shuffled array over another shuffle.
  EXPECT_EQ(run.Entry(12).marked.size(), static_cast<std::size_t>(ELEMENT_COUNT));
  EXPECT_NE(run.Entry(12).marked, Diagonal());

  ExpectResultsColumnAndStatusRow();
  EXPECT_EQ(LitPixels(0, 0, ELEMENT_COUNT, ELEMENT_COUNT), Diagonal());
  EXPECT_EQ(PixelsOfColour(platform::COLOUR_LIGHT_GREEN), Diagonal());
}

TEST_F(WholeRunTest, MinusGPlotsNothingAndNeverPauses) {
  for (const std::string flag : {"-g", "-G"}) {
    const RunObservation run = RunBenchmark({flag});
    EXPECT_EQ(run.exit_status, 0);
    for (const EntryObservation& entry : run.entries) EXPECT_TRUE(entry.sleeps.empty()) << flag;
    EXPECT_EQ(run.final_wait_sleeps.size(), FINAL_WAIT_SLEEPS);
    ExpectResultsColumnAndStatusRow();
    EXPECT_TRUE(LitPixels(0, 0, ELEMENT_COUNT, ELEMENT_COUNT).empty()) << flag;
  }
}

TEST_F(WholeRunTest, KeyPressedDuringARunWithoutPlotsEndsTheFinalWaitAtOnce) {
  const RunObservation run = RunBenchmark({"-g"}, /*key_during_run=*/true);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(run.final_wait_sleeps.empty());
}

TEST(ShowPlotsFor, OnlyAFirstArgumentOfMinusGTurnsPlotsOff) {
  EXPECT_EQ(ShowPlotsFor({"-g"}), 0);
  EXPECT_EQ(ShowPlotsFor({"-G", "x"}), 0);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {""}, {"-gx"}, {"g"}, {"--g"}, {"x", "-g"}, {" -g"}, {"-g "}}) {
    EXPECT_EQ(ShowPlotsFor(args), 1) << (args.empty() ? "(none)" : args.front());
  }
}

}  // namespace
}  // namespace sortbench
