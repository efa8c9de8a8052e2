// Whole runs of the benchmark on the virtual clock and the in-memory screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/sort_data.hpp"
#include "driver/benchmark.hpp"
#include "driver/format_elapsed.hpp"
#include "driver/sort_table.hpp"
#include "platform/frame_exchange.hpp"
#include "platform/keyboard.hpp"
#include "platform/run_events.hpp"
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

// What one run did, entry by entry, as seen from outside: the sleeps, the
// status row and the plot square at the clock's readings and sleeps, and
// whether the window's copy of the screen was up to date at each of them.
struct EntryObservation {
  std::vector<std::int32_t> sleeps;
  std::set<std::string> status_while_timed;  // at the timed phase's clock readings
  std::set<std::string> status_while_shown;  // at the show run's sleeps
  std::vector<Pixel> before_timing;  // the square at the timed phase's first reading
  std::vector<Pixel> red_before_timing;
  std::vector<Pixel> array_before_timing;  // the points of the array then, in the square's order
  bool sorted_before_timing = false;
  std::vector<Pixel> marked;         // light-green pixels during the end-state pause
  std::vector<Pixel> lit;            // every lit pixel of the square then
  std::vector<Pixel> red_when_marked;
  int readings = 0;
  int stale_window = 0;        // moments at which the window showed an older state
  int array_not_pictured = 0;  // sleeps at which some element's point was dark
};

struct RunObservation {
  int exit_status = -1;
  std::array<EntryObservation, ENTRY_COUNT + 1> entries;  // [0]: before any entry
  std::vector<std::int32_t> final_wait_sleeps;
  int stale_window_in_final_wait = 0;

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

// Columns 60 to 75 of the bottom row, where the status words stand. Reading
// glyphs is slow, so each picture of the row is read once.
std::string StatusWords() {
  static std::map<std::string, std::string> read;
  std::string picture;
  for (int y = 29 * 16; y < 30 * 16; ++y) {
    for (int x = 59 * 8; x < 75 * 8; ++x) picture.push_back(static_cast<char>(platform::PixelAt(x, y)));
  }
  auto found = read.find(picture);
  if (found == read.end()) found = read.emplace(picture, ReadTextRow(30, 60, 75)).first;
  return found->second;
}

// Where the array's points stand, in the order in which LitPixels lists them.
std::vector<Pixel> ArrayPoints() {
  std::vector<Pixel> points;
  for (std::int32_t i = 1; i <= ELEMENT_COUNT; ++i) points.push_back({i, SortData[i]});
  std::ranges::sort(points, {}, [](const Pixel p) { return std::pair(p.y, p.x); });
  return points;
}

bool ArraySorted() {
  for (std::int32_t i = 2; i <= ELEMENT_COUNT; ++i) {
    if (SortData[i - 1] > SortData[i]) return false;
  }
  return true;
}

bool EveryElementPictured() {
  for (std::int32_t i = 1; i <= ELEMENT_COUNT; ++i) {
    if (platform::PixelAt(i, SortData[i]) == platform::COLOUR_BLACK) return false;
  }
  return true;
}

// Stands where the window would: takes each published state as it comes.
class WindowView {
 public:
  WindowView() { platform::AttachListener(&exchange_); }
  ~WindowView() { platform::DetachListener(&exchange_); }
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  bool ShowsTheScreen() {
    exchange_.TakeLatest(seen_, *frame_);
    return std::memcmp(frame_->data(), platform::ScreenPixels(), platform::SCREEN_PIXELS) == 0;
  }

 private:
  platform::FrameExchange exchange_;
  std::uint64_t seen_ = 0;
  std::unique_ptr<platform::ScreenBuffer> frame_ = std::make_unique<platform::ScreenBuffer>();
};

RunObservation RunBenchmark(const std::vector<std::string>& args, bool key_during_run = false) {
  RunObservation run;
  platform::RestartRandom();
  platform::TestAndClearKey();
  PlotWhileSorting = 0;
  VirtualClock clock;
  WindowView window;
  bool in_final_wait = false;
  clock.on_read = [&](std::int64_t) {
    EntryObservation& entry = run.entries[static_cast<std::size_t>(CurrentEntry())];
    if (!window.ShowsTheScreen()) ++entry.stale_window;
    entry.status_while_timed.insert(StatusWords());
    if (++entry.readings == 1) {
      entry.before_timing = LitPixels(0, 0, ELEMENT_COUNT, ELEMENT_COUNT);
      entry.red_before_timing = PixelsOfColour(platform::COLOUR_LIGHT_RED);
      entry.array_before_timing = ArrayPoints();
      entry.sorted_before_timing = ArraySorted();
    }
  };
  clock.before_sleep = [&](std::int64_t, std::int32_t ms) {
    if (platform::CursorPosition() == AFTER_CLOSING_WORD) in_final_wait = true;
    if (in_final_wait) {
      if (!window.ShowsTheScreen()) ++run.stale_window_in_final_wait;
      run.final_wait_sleeps.push_back(50);
      if (run.final_wait_sleeps.size() == FINAL_WAIT_SLEEPS) platform::PressKey();
      return;
    }
    EntryObservation& entry = run.entries[static_cast<std::size_t>(CurrentEntry())];
    entry.sleeps.push_back(ms);
    if (!window.ShowsTheScreen()) ++entry.stale_window;
    if (!EveryElementPictured()) ++entry.array_not_pictured;
    entry.status_while_shown.insert(StatusWords());
    // Only the end-state pause and the slowest plots sleep 50 ms at a time.
    if (ms != 50) return;
    std::vector<Pixel> marked = PixelsOfColour(platform::COLOUR_LIGHT_GREEN);
    if (!marked.empty() && entry.marked.empty()) {
      entry.marked = std::move(marked);
      entry.lit = LitPixels(0, 0, ELEMENT_COUNT, ELEMENT_COUNT);
      entry.red_when_marked = PixelsOfColour(platform::COLOUR_LIGHT_RED);
    }
  };
  if (key_during_run) platform::PressKey();
  run.exit_status = BenchmarkMain(args);
  return run;
}

std::vector<Pixel> Diagonal() {
  std::vector<Pixel> points;
  for (int i = 1; i <= ELEMENT_COUNT; ++i) points.push_back({i, i});
  return points;
}

std::vector<Pixel> Without(std::vector<Pixel> pixels, const std::vector<Pixel>& taken) {
  std::erase_if(pixels, [&](const Pixel p) { return std::ranges::find(taken, p) != taken.end(); });
  return pixels;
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

// How the pauses of the show runs come to the clock: a short one as one
// sleep, a 300 ms one as six of 50 ms, the end-state pause as ten.
const std::map<std::int32_t, std::vector<std::int32_t>> SLEEPS_OF_PAUSE{
    {1, {1}}, {10, {10}}, {300, std::vector<std::int32_t>(6, 50)}};
const std::vector<std::int32_t> END_STATE_SLEEPS(10, 50);

struct ShowRun {
  int entry;
  std::int32_t pause_ms;
  std::size_t plots;
};

// The plots of each shown run in a whole run, for the arrays that the fixed
// random sequence gives. The partition sorts' and Fast Sort's counts depend
// on the arrangement; they were counted once by a model of the random source
// and the routines written apart from this code.
constexpr ShowRun SHOW_RUNS[] = {
    {1, 10, 459},  {2, 10, 105},  {3, 10, 459},   {4, 10, 459},  {5, 300, 8},
    {6, 1, 2285},  {7, 10, 369},  {8, 1, 460},    {9, 1, 1487},  {10, 10, 443},
    {11, 10, 379}, {12, 10, 0},   {13, 10, 380},
};

void ExpectStatusWordsInEveryEntry(const RunObservation& run, bool with_plots) {
  for (int k = 1; k <= ENTRY_COUNT; ++k) {
    const EntryObservation& entry = run.Entry(k);
    EXPECT_EQ(entry.readings, 2) << EntryNumber(k).label;
    EXPECT_EQ(entry.status_while_timed, std::set<std::string>{"Sorting........."})
        << EntryNumber(k).label;
    if (with_plots) {
      EXPECT_EQ(entry.status_while_shown, std::set<std::string>{"show Sorting...."})
          << EntryNumber(k).label;
    }
    EXPECT_EQ(entry.stale_window, 0) << EntryNumber(k).label << ": the window lagged behind";
  }
}

TEST_F(WholeRunTest, WithPlotsShowsEveryRoutineAtWork) {
  const RunObservation run = RunBenchmark({});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(run.Entry(0).sleeps.empty());
  EXPECT_EQ(run.final_wait_sleeps.size(), FINAL_WAIT_SLEEPS) << "the final wait waits for a key";
  EXPECT_EQ(run.stale_window_in_final_wait, 0);

  // Every plot is drawn before its pause, and every entry ends with its
  // end-state pause.
  for (const ShowRun& shown : SHOW_RUNS) {
    std::vector<std::int32_t> expected;
    for (std::size_t plot = 0; plot < shown.plots; ++plot) {
      const auto& sleeps = SLEEPS_OF_PAUSE.at(shown.pause_ms);
      expected.insert(expected.end(), sleeps.begin(), sleeps.end());
    }
    expected.insert(expected.end(), END_STATE_SLEEPS.begin(), END_STATE_SLEEPS.end());
    const EntryObservation& entry = run.Entry(shown.entry);
    EXPECT_EQ(entry.sleeps, expected) << EntryNumber(shown.entry).label;
    EXPECT_EQ(entry.array_not_pictured, 0)
        << EntryNumber(shown.entry).label << ": a pause showed an older picture";
  }
  ExpectStatusWordsInEveryEntry(run, /*with_plots=*/true);

  // The first picture of each entry, which stands through its timed phase,
  // is the freshly shuffled array: a cloud, not the filled array's diagonal.
  for (int k = 1; k <= ENTRY_COUNT; ++k) {
    const EntryObservation& entry = run.Entry(k);
    EXPECT_FALSE(entry.sorted_before_timing) << EntryNumber(k).label;
    EXPECT_EQ(entry.before_timing, entry.array_before_timing)
        << EntryNumber(k).label << ": the square does not show the array that is timed";
    EXPECT_EQ(entry.red_before_timing, entry.before_timing) << EntryNumber(k).label;
  }

  // Every routine leaves the array sorted: its end state marks the diagonal,
  // over a last progress plot that showed the same points.
  for (int k = 1; k <= ENTRY_COUNT; ++k) {
    if (k == 12) continue;
    EXPECT_EQ(run.Entry(k).marked, Diagonal()) << EntryNumber(k).label;
    EXPECT_EQ(run.Entry(k).lit, Diagonal()) << EntryNumber(k).label;
  }
  // The entry without a routine marks a shuffled array over the plot of
  // another shuffle, which stays in sight wherever no green point covers it.
  const EntryObservation& unsorted = run.Entry(12);
  EXPECT_EQ(unsorted.marked.size(), static_cast<std::size_t>(ELEMENT_COUNT));
  EXPECT_NE(unsorted.marked, Diagonal());
  EXPECT_EQ(unsorted.before_timing.size(), static_cast<std::size_t>(ELEMENT_COUNT));
  EXPECT_EQ(unsorted.red_when_marked, Without(unsorted.before_timing, unsorted.marked));
  EXPECT_GT(unsorted.red_when_marked.size(), 400u);
  std::vector<Pixel> both = unsorted.red_when_marked;
  both.insert(both.end(), unsorted.marked.begin(), unsorted.marked.end());
  std::ranges::sort(both, {}, [](const Pixel p) { return std::pair(p.y, p.x); });
  EXPECT_EQ(unsorted.lit, both);

  ExpectResultsColumnAndStatusRow();
  EXPECT_EQ(LitPixels(0, 0, ELEMENT_COUNT, ELEMENT_COUNT), Diagonal());
  EXPECT_EQ(PixelsOfColour(platform::COLOUR_LIGHT_GREEN), Diagonal());
}

TEST_F(WholeRunTest, MinusGPlotsNothingAndNeverPauses) {
  for (const std::string flag : {"-g", "-G"}) {
    const RunObservation run = RunBenchmark({flag});
    EXPECT_EQ(run.exit_status, 0);
    for (const EntryObservation& entry : run.entries) EXPECT_TRUE(entry.sleeps.empty()) << flag;
    ExpectStatusWordsInEveryEntry(run, /*with_plots=*/false);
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

// Each timed phase lasts what the test moves the clock by at its second
// reading: entry k's three samples take 20k, 30k and 10k ms of wall time and
// 2k, 3k and 1k ms of the thread's processor time (the median is neither the
// last sample nor the middle one); the shuffles alone timed before each
// sample of an entry with a routine take 4k, 2k and 3k ms.
constexpr std::int64_t SAMPLE_MS[] = {20, 30, 10};
constexpr std::int64_t OWN_BASELINE_MS[] = {4, 2, 3};
constexpr std::int32_t BASELINE_ENTRY = 12;

// What each pair of readings lasts, in the order the run takes them.
std::vector<std::int64_t> PhaseLengthsMs() {
  std::vector<std::int64_t> lengths;
  for (std::int64_t k = 1; k <= ENTRY_COUNT; ++k) {
    for (int sample = 0; sample < 3; ++sample) {
      if (k != BASELINE_ENTRY) lengths.push_back(OWN_BASELINE_MS[sample] * k);
      lengths.push_back(SAMPLE_MS[sample] * k);
    }
  }
  return lengths;
}

TEST_F(WholeRunTest, WithRunsTheElapsLineShowsTheMedianOfTheSamples) {
  platform::RestartRandom();
  VirtualClock clock;
  const std::vector<std::int64_t> lengths = PhaseLengthsMs();
  std::size_t readings = 0;
  clock.on_read = [&](std::int64_t) {
    if (readings++ % 2 == 1) clock.AdvanceMs(lengths.at(readings / 2 - 1));
  };
  std::size_t cpu_readings = 0;
  clock.on_cpu_read = [&](std::int64_t) {
    if (cpu_readings++ % 2 == 1) clock.AdvanceCpuMs(lengths.at(cpu_readings / 2 - 1) / 10);
  };
  platform::PressKey();  // so that the final wait ends at once
  ::testing::internal::CaptureStdout();
  const int status = BenchmarkMain({"-g", "--runs", "3"});
  const std::string summary = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readings, 2 * lengths.size()) << "two readings of the wall clock per phase timed";
  EXPECT_EQ(cpu_readings, 2 * lengths.size()) << "and two of the thread's processor time";
  EXPECT_TRUE(clock.Sleeps().empty());
  for (int k = 1; k <= ENTRY_COUNT; ++k) {
    EXPECT_EQ(ReadTextRow(2 * k, RESULTS_COLUMN, 80),
              "  Elaps: " + FormatElapsed(0.020 * k) + " s ")
        << EntryNumber(k).label;
  }
  EXPECT_EQ(ReadTextRow(2, RESULTS_COLUMN, 80), "  Elaps:  0.0200000 s ");
  EXPECT_EQ(ReadTextRow(26, RESULTS_COLUMN, 80), "  Elaps:  0.2600000 s ");

  // The table on stdout: Quick Sort (entry 7) has the median 140 ms, the
  // range 70 to 210 ms, a MAD of 70 ms, the CPU median 14 ms; net of each
  // sample's own baseline 112, 196 and 49 ms: the median 112 +- 63 ms, not
  // 140 - 240 ms net of NX_QSort's median (entry 12) timed at other moments;
  // 7 times Bubble Sort's 16 ms; 5121.2 comparisons per sort.
  std::istringstream lines(summary);
  std::string line;
  std::vector<std::string> cells;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string word; words >> word;) row.push_back(word);
    if (!row.empty() && row[0] == "7") cells = row;
  }
  EXPECT_EQ(cells, (std::vector<std::string>{"7", "Quick", "Sort", "140.000", "70.000", "210.000",
                                             "50.0", "%", "14.000", "112.000", "+-", "63.000",
                                             "486.96", "7.00", "5121.2"}))
      << summary;
  EXPECT_NE(summary.find("Times of 3 runs of each entry"), std::string::npos) << summary;
}

TEST_F(WholeRunTest, EachSampleShufflesOnFromTheLastOne) {
  // The entry without a routine only shuffles: three samples of it leave the
  // array as 1500 shuffles in a row do.
  const SortEntry& shuffles_only = EntryNumber(12);
  platform::RestartRandom();
  FillArray(SortData);
  const VirtualClock clock;
  const std::vector<report::Sample> samples = TimeRepetitions(shuffles_only, 3);
  EXPECT_EQ(samples.size(), 3u);
  std::vector<std::int32_t> after_samples;
  for (std::int32_t i = 1; i <= ELEMENT_COUNT; ++i) after_samples.push_back(SortData[i]);

  platform::RestartRandom();
  FillArray(SortData);
  for (int shuffle = 0; shuffle < 3 * REPEAT_COUNT; ++shuffle) ShuffleArray(SortData);
  std::vector<std::int32_t> after_shuffles;
  for (std::int32_t i = 1; i <= ELEMENT_COUNT; ++i) after_shuffles.push_back(SortData[i]);
  EXPECT_EQ(after_samples, after_shuffles);
}

// A routine that only notes each array it is given (a hash of it) and
// leaves it unsorted, so that each array depends on all the draws before.
std::vector<std::uint64_t> g_arrays_given;
void NoteArray(ArrayView array, std::int32_t n) {
  std::uint64_t hash = 14695981039346656037u;
  for (std::int32_t i = 1; i <= n; ++i) {
    hash = (hash ^ static_cast<std::uint32_t>(array[i])) * 1099511628211u;
  }
  g_arrays_given.push_back(hash);
}

TEST_F(WholeRunTest, OwnBaselinesAndWarmUpLeaveTheArraysAndTheRandomStreamAsTheyWere) {
  const SortEntry noting{1, "Noting", NoteArray};
  const auto start = [] {
    platform::RestartRandom();
    FillArray(SortData);
    ShuffleArray(SortData);
    g_arrays_given.clear();
  };
  // As the samples always went: shuffle and sort, 1500 times in a row.
  start();
  for (int repetition = 0; repetition < 3 * REPEAT_COUNT; ++repetition) {
    ShuffleArray(SortData);
    CallRoutine(noting, SortData, ELEMENT_COUNT);
  }
  const std::vector<std::uint64_t> plain = g_arrays_given;
  const double plain_next_draw = platform::UniformDraw();

  // Two samples thrown away, then three with their own baselines.
  start();
  const VirtualClock clock;
  const std::vector<report::Sample> samples = TimeRepetitions(noting, 3, ShuffleArray, 2);
  ASSERT_EQ(samples.size(), 3u);
  for (const report::Sample& sample : samples) EXPECT_TRUE(sample.own_baseline);
  ASSERT_EQ(g_arrays_given.size(), 5u * REPEAT_COUNT);
  const auto counted = g_arrays_given.begin() + 2 * REPEAT_COUNT;
  EXPECT_TRUE(std::equal(counted, g_arrays_given.end(), plain.begin(), plain.end()))
      << "the counted samples sort the arrays they sorted before";
  EXPECT_TRUE(std::equal(g_arrays_given.begin(), counted, plain.begin()))
      << "the warm-up sorts the first of the same arrays";
  EXPECT_EQ(platform::UniformDraw(), plain_next_draw);

  // One run has no baseline of its own: it times as it always did.
  start();
  EXPECT_FALSE(TimeRepetitions(noting, 1).front().own_baseline);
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
