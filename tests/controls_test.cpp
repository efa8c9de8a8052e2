// The run under the user's hand, on the virtual clock: the pauses at other
// speeds, paused, stepped and cut short, and whole runs with keys pressed at
// chosen moments, against a plain run's arrays.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "data/sort_data.hpp"
#include "driver/benchmark.hpp"
#include "driver/sort_table.hpp"
#include "platform/controls.hpp"
#include "platform/keyboard.hpp"
#include "platform/pause.hpp"
#include "platform/random.hpp"
#include "platform/run_events.hpp"
#include "platform/text.hpp"
#include "support/screen_probe.hpp"
#include "support/virtual_clock.hpp"

namespace sortbench {
namespace {

using platform::ControlKey;
using platform::testing::VirtualClock;

// While paused, a held pause sleeps in steps of this length, so the hooks below recognise a hold
// by a sleep of exactly 20 ms.
constexpr std::int32_t HOLD_SLEEP_MS = 20;

class ControlsTest : public ::testing::Test {
 protected:
  // Controls and the key marker are global, so each test starts from their defaults with no key
  // waiting.
  void SetUp() override {
    platform::ResetControls();
    platform::TestAndClearKey();
  }
  // Also restores the keyboard and plot globals that the whole runs below change.
  void TearDown() override {
    platform::ResetControls();
    platform::TestAndClearKey();
    platform::SetNoKeyboard(false);
    ShowPlots = 0;
    PlotWhileSorting = 0;
  }
};

// ---- Single pauses -------------------------------------------------------

struct PacedCase {
  double speed;
  std::int32_t ms;
  std::vector<std::int32_t> sleeps;
};

class PacedPauseTest : public ControlsTest, public ::testing::WithParamInterface<PacedCase> {};

// The steps of a keyed pause keep their number, so its key tests stay where
// they were; a pause asked for under 100 ms stays a plain sleep at any speed.
TEST_P(PacedPauseTest, LastsItsLengthDividedByTheSpeed) {
  VirtualClock clock;
  platform::SetSpeed(GetParam().speed);
  platform::Pause(GetParam().ms);
  EXPECT_EQ(clock.Sleeps(), GetParam().sleeps);
}

// 300 ms at speed 1 is six 50 ms steps, at speed 2 six of 25, and 500 ms at speed 10 ten of 5; 100
// ms at 0.5 is two of 100. Under 100 ms a pause is one sleep of ms / speed (99 at 0.5 gives 198,
// 10 at 0.1 gives 100), and 0 ms sleeps nothing.
INSTANTIATE_TEST_SUITE_P(
    Speeds, PacedPauseTest,
    ::testing::Values(PacedCase{1, 300, {50, 50, 50, 50, 50, 50}},
                      PacedCase{2, 300, {25, 25, 25, 25, 25, 25}},
                      PacedCase{10, 500, std::vector<std::int32_t>(10, 5)},
                      PacedCase{0.5, 100, {100, 100}}, PacedCase{0.1, 10, {100}},
                      PacedCase{2, 10, {5}}, PacedCase{0.5, 99, {198}},
                      PacedCase{1, 0, {}}, PacedCase{4, 0, {}}));

TEST_F(ControlsTest, ShortPausesCarryTheirFractionsIntoTheNext) {
  VirtualClock clock;
  platform::SetSpeed(4);
  for (int i = 0; i < 8; ++i) platform::Pause(1);
  // At speed 4 each pause is 0.25 ms, and eight of them add up to 2 ms of sleep.
  EXPECT_EQ(clock.TotalSleptMs(), 2) << "eight pauses of 1 ms at speed 4";
  EXPECT_EQ(platform::PacedMs(1), 1) << "a pause that sleeps is told as at least 1 ms";
  EXPECT_EQ(platform::PacedMs(500), 125);
  EXPECT_EQ(platform::PacedMs(platform::WAIT_FOR_KEY), platform::WAIT_FOR_KEY);
}

TEST_F(ControlsTest, WhichPausesAKeyCutsFollowsTheLengthAskedFor) {
  VirtualClock clock;
  platform::SetSpeed(0.5);
  // A key left unread shows whether the pause tested for one, since a test clears it.
  platform::PressKey();
  platform::Pause(99);  // 198 ms, and still no key test
  EXPECT_EQ(clock.NowMs(), 198);
  EXPECT_TRUE(platform::KeyPressed());
  platform::SetSpeed(10);
  platform::Pause(100);  // 10 ms, and a key test at its start
  // The key ends the 10 ms pause at its first test, before any sleep, so the clock stays at 198.
  EXPECT_EQ(clock.NowMs(), 198);
  EXPECT_FALSE(platform::KeyPressed());
}

TEST_F(ControlsTest, WithoutControlsEveryKeyPressesTheMarker) {
  for (const ControlKey key : {ControlKey::PAUSE, ControlKey::QUIT, ControlKey::SKIP_ENTRY,
                               ControlKey::FASTER, ControlKey::STEP}) {
    platform::PressControlKey(key);
    EXPECT_TRUE(platform::TestAndClearKey());
  }
  EXPECT_FALSE(platform::Paused());
  EXPECT_FALSE(platform::ShownRunCut());
  EXPECT_EQ(platform::Speed(), 1.0);
}

TEST_F(ControlsTest, APausedPauseStandsStillAndThenRunsItsWholeLength) {
  platform::EnableControls(true);
  VirtualClock clock;
  int holds = 0;
  // Lifts the pause just before the third hold's sleep, so three 20 ms holds are recorded and none
  // of the pause's own 50 ms steps.
  clock.before_sleep = [&](std::int64_t, std::int32_t ms) {
    if (ms == HOLD_SLEEP_MS && ++holds == 3) platform::PressControlKey(ControlKey::PAUSE);
  };
  platform::PressControlKey(ControlKey::PAUSE);
  platform::PressKey();  // a key of no control's, pressed while paused
  platform::Pause(300);
  EXPECT_EQ(clock.Sleeps(), (std::vector<std::int32_t>{20, 20, 20}))
      << "held, and then the key pressed meanwhile ends the pause at its first test";
  platform::Pause(10);
  // Now unpaused, a pause under 100 ms is one sleep of its length.
  EXPECT_EQ(clock.Sleeps().back(), 10);
}

TEST_F(ControlsTest, AStepEndsTheHeldPauseAndTheNextOneHoldsAgain) {
  platform::EnableControls(true);
  VirtualClock clock;
  int holds = 0;
  // Counts every sleep: a STEP before the second and fourth ends each of the first two pauses
  // after two holds, and PAUSE before the sixth lets the third pause go on to its own 10 ms.
  clock.before_sleep = [&](std::int64_t, std::int32_t) {
    ++holds;
    if (holds == 2 || holds == 4) platform::PressControlKey(ControlKey::STEP);
    if (holds == 6) platform::PressControlKey(ControlKey::PAUSE);
  };
  platform::PressControlKey(ControlKey::PAUSE);
  platform::Pause(10);
  EXPECT_EQ(holds, 2) << "the step ended the first pause while held";
  platform::Pause(10);
  EXPECT_EQ(holds, 4);
  platform::Pause(10);
  EXPECT_EQ(clock.Sleeps(), (std::vector<std::int32_t>{20, 20, 20, 20, 20, 20, 10}));
}

TEST_F(ControlsTest, QuitEndsAHeldPauseAndTheWaitForAKey) {
  platform::EnableControls(true);
  VirtualClock clock;
  clock.before_sleep = [&](std::int64_t now, std::int32_t) {
    // The hold starting at 100 ms presses QUIT; that sleep still runs, so the held pause ends at
    // 120.
    if (now == 100) platform::PressControlKey(ControlKey::QUIT);
  };
  platform::PressControlKey(ControlKey::PAUSE);
  platform::Pause(300);
  EXPECT_EQ(clock.NowMs(), 120);
  platform::Pause(platform::WAIT_FOR_KEY);
  platform::Pause(500);
  EXPECT_EQ(clock.NowMs(), 120) << "once quitting, nothing waits";
}

TEST_F(ControlsTest, SpeedKeysDoubleAndHalveWithinTheirBounds) {
  platform::EnableControls(true);
  platform::SetSpeed(3);
  platform::PressControlKey(ControlKey::FASTER);
  // 3 doubled is 6; doubling 6 ends at MAX_SPEED, and halving 0.15 ends at MIN_SPEED.
  EXPECT_EQ(platform::Speed(), 6);
  platform::PressControlKey(ControlKey::FASTER);
  EXPECT_EQ(platform::Speed(), platform::MAX_SPEED);
  platform::SetSpeed(0.15);
  platform::PressControlKey(ControlKey::SLOWER);
  EXPECT_EQ(platform::Speed(), platform::MIN_SPEED);
  EXPECT_FALSE(platform::KeyPressed()) << "a control's key is no key press";
}

TEST_F(ControlsTest, TheTitleSaysPausedAndTheSpeedWhenNotTheDefaults) {
  EXPECT_EQ(platform::ControlsTitle("sortbench"), "sortbench");
  platform::EnableControls(true);
  // The generation moves on when PAUSE changes the state.
  const std::uint32_t before = platform::ControlsGeneration();
  platform::PressControlKey(ControlKey::PAUSE);
  EXPECT_NE(platform::ControlsGeneration(), before);
  EXPECT_EQ(platform::ControlsTitle("sortbench"), "sortbench (paused)");
  platform::PressControlKey(ControlKey::SLOWER);
  EXPECT_EQ(platform::ControlsTitle("sortbench"), "sortbench (paused, speed 0.5x)");
  platform::PressControlKey(ControlKey::PAUSE);
  // Two doublings take 0.5 through 1 to 2; unpaused, the title names only the speed.
  platform::PressControlKey(ControlKey::FASTER);
  platform::PressControlKey(ControlKey::FASTER);
  EXPECT_EQ(platform::ControlsTitle("sortbench"), "sortbench (speed 2x)");
}

// ---- Whole runs ----------------------------------------------------------

// What each entry of a run did, as its listeners hear it.
struct EntryLog {
  bool started = false;
  std::uint64_t shown_hash = 0;  // of the array its shown run starts from
  std::uint64_t end_hash = 0;    // of the array whose end state it marks
  bool marked = false;
  int pictures = 0;  // of the shown run, the entry's first picture left out
  std::vector<std::int32_t> picture_pauses;
};

// FNV-1a over each value's 32 bits as one unit rather than byte by byte, so two runs can compare
// an array by one number.
std::uint64_t Hash(platform::ArrayValues values) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (const std::int32_t v : values) hash = (hash ^ static_cast<std::uint32_t>(v)) * 1099511628211ull;
  return hash;
}

// Files each event under entries[current]; entry numbers index the array directly, hence
// ENTRY_COUNT + 1 slots, and events before the first EntryStarted land in slot 0.
class RunLog final : public platform::RunListener {
 public:
  void EntryStarted(std::int32_t entry) override {
    current = entry;
    At().started = true;
  }
  void ShownRunStarted(platform::ArrayValues values) override {
    At().shown_hash = Hash(values);
    shown = true;
  }
  void PictureDrawn(platform::ArrayValues, std::int32_t pause_ms) override {
    // Only pictures between ShownRunStarted and EntryEnded are counted.
    if (!shown) return;
    ++At().pictures;
    ++pictures_in_all;
    At().picture_pauses.push_back(pause_ms);
  }
  void EndStateMarked(platform::ArrayValues values, std::int32_t) override {
    At().end_hash = Hash(values);
    At().marked = true;
  }
  void EntryEnded(std::int32_t) override { shown = false; }

  // current must lie within 0..ENTRY_COUNT.
  EntryLog& At() { return entries[static_cast<std::size_t>(current)]; }

  std::array<EntryLog, ENTRY_COUNT + 1> entries{};
  int current = 0;
  bool shown = false;
  int pictures_in_all = 0;
};

struct RunResult {
  int status = -1;
  RunLog log;
  std::int64_t slept_ms = 0;
};

// A whole run with no keyboard, so that the final wait ends at once; at_sleep
// sees every sleep with the log so far.
RunResult RunWith(const std::vector<std::string>& args,
            const std::function<void(RunLog&, std::int32_t ms)>& at_sleep = {}) {
  RunResult run;
  // Restarting the random source makes every run draw the same arrays, which the hash comparisons
  // between two runs rely on.
  platform::RestartRandom();
  platform::SetNoKeyboard(true);
  PlotWhileSorting = 0;
  VirtualClock clock;
  // Each sleep is reported with the log as it stands, so a hook can press keys at a chosen picture
  // of a chosen entry.
  clock.before_sleep = [&](std::int64_t, std::int32_t ms) {
    if (at_sleep) at_sleep(run.log, ms);
  };
  platform::AttachListener(&run.log);
  run.status = BenchmarkMain(args);
  // Detached before run leaves this function, so no listener stays registered on it.
  platform::DetachListener(&run.log);
  run.slept_ms = clock.TotalSleptMs();
  return run;
}

TEST_F(ControlsTest, SkippingAShownRunLeavesTheLaterEntriesArraysAsInAWholeRun) {
  const RunResult plain = RunWith({});
  // n at the third picture of Bubble Sort, and again, while paused, at Shell
  // Sort's first.
  const RunResult skipped = RunWith({"--controls"}, [](RunLog& log, std::int32_t ms) {
    // A 10 ms sleep here is a picture pause of Bubble Sort's shown run (5 ms at speed 2), so the
    // skip follows its third counted picture.
    if (log.current == 1 && log.At().pictures == 3 && ms == 10) {
      platform::PressControlKey(ControlKey::SKIP_ENTRY);
    }
    // Entry 5's picture pause is 300 ms (150 at speed 2), slept in 50 ms steps; pausing at one of
    // them and skipping from the hold cuts it at one picture.
    if (log.current == 5 && log.At().pictures == 1 && !platform::Paused() && ms == 50) {
      platform::PressControlKey(ControlKey::PAUSE);
    }
    if (log.current == 5 && ms == HOLD_SLEEP_MS) platform::PressControlKey(ControlKey::SKIP_ENTRY);
    // The pause carries over into entry 6 and is lifted there so the run can finish.
    if (log.current == 6 && platform::Paused()) platform::PressControlKey(ControlKey::PAUSE);
  });
  EXPECT_EQ(skipped.status, 0);
  EXPECT_EQ(skipped.log.entries[1].pictures, 3);
  EXPECT_EQ(skipped.log.entries[5].pictures, 1);
  for (int k = 1; k <= ENTRY_COUNT; ++k) {
    SCOPED_TRACE(EntryNumber(k).label);
    const EntryLog& a = plain.log.entries[static_cast<std::size_t>(k)];
    const EntryLog& b = skipped.log.entries[static_cast<std::size_t>(k)];
    EXPECT_EQ(b.shown_hash, a.shown_hash);
    EXPECT_TRUE(b.marked) << "the end state is marked, skipped or not";
    EXPECT_EQ(b.end_hash, a.end_hash) << "the routine ran to its end";
    // Skipping cuts only the showing: arrays and end states match the plain run, and only the two
    // cut entries lose pictures.
    if (k != 1 && k != 5) {
      EXPECT_EQ(b.pictures, a.pictures);
    }
  }
}

TEST_F(ControlsTest, EachStepWhilePausedShowsExactlyOnePicture) {
  int steps = 0;
  int pictures_at_pause = -1;
  const RunResult run = RunWith({"--controls"}, [&](RunLog& log, std::int32_t ms) {
    // Pauses once, at the first sleep after entry 7's fifth counted picture, and notes the
    // pictures counted so far across the run.
    if (log.current == 7 && log.At().pictures == 5 && pictures_at_pause < 0) {
      platform::PressControlKey(ControlKey::PAUSE);
      pictures_at_pause = log.pictures_in_all;
      return;
    }
    if (ms != HOLD_SLEEP_MS) return;
    // The pause takes hold at the next picture; then each step shows one more.
    EXPECT_EQ(log.pictures_in_all, pictures_at_pause + 1 + steps) << "after " << steps << " steps";
    // Four steps, then the fifth hold lifts the pause so the run can finish.
    if (steps == 4) {
      platform::PressControlKey(ControlKey::PAUSE);
    } else {
      platform::PressControlKey(ControlKey::STEP);
      ++steps;
    }
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(steps, 4);
}

TEST_F(ControlsTest, SpeedDividesEveryPauseOfTheRunAndWhatTheSoundIsTold) {
  const RunResult plain = RunWith({});
  const RunResult fast = RunWith({"--speed", "2"});
  EXPECT_EQ(fast.status, 0);
  // Every pause is halved at speed 2, so the total sleep halves exactly.
  EXPECT_EQ(fast.slept_ms * 2, plain.slept_ms);
  // Listeners hear the scaled pauses: entry 5's eight pictures at 150 ms each, Bubble Sort's first
  // at 5 ms.
  EXPECT_EQ(fast.log.entries[5].picture_pauses, std::vector<std::int32_t>(8, 150));
  EXPECT_EQ(fast.log.entries[1].picture_pauses.front(), 5);
}

TEST_F(ControlsTest, QuitEndsTheRunAtOnceWithStatusZero) {
  const RunResult run = RunWith({"--controls"}, [](RunLog& log, std::int32_t) {
    // QUIT at any sleep once entry 3 has two counted pictures; the run stops there and entry 4
    // never starts.
    if (log.current == 3 && log.At().pictures == 2) platform::PressControlKey(ControlKey::QUIT);
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.log.entries[3].pictures, 2);
  EXPECT_FALSE(run.log.entries[4].started);
  EXPECT_EQ(platform::testing::ReadTextRow(30, 60, 71), "show Sorting") << "no closing word";
}

TEST_F(ControlsTest, EntriesBeforeTheRangeRunUnshownAndThoseAfterItNotAtAll) {
  const RunResult plain = RunWith({});
  const RunResult part = RunWith({"--entries", "3-5"});
  EXPECT_EQ(part.status, 0);
  for (int k = 1; k <= ENTRY_COUNT; ++k) {
    SCOPED_TRACE(EntryNumber(k).label);
    const EntryLog& a = plain.log.entries[static_cast<std::size_t>(k)];
    const EntryLog& b = part.log.entries[static_cast<std::size_t>(k)];
    // Entries 1 and 2 start and report the same starting array but count no pictures and mark no
    // end; entries after 5 never start.
    EXPECT_EQ(b.started, k <= 5);
    if (k > 5) continue;
    EXPECT_EQ(b.shown_hash, a.shown_hash);
    EXPECT_EQ(b.marked, k >= 3);
    EXPECT_EQ(b.pictures, k >= 3 ? a.pictures : 0);
  }
  std::int64_t shown_sleeps = 0;
  for (int k = 3; k <= 5; ++k) {
    const std::vector<std::int32_t>& p = plain.log.entries[static_cast<std::size_t>(k)].picture_pauses;
    // Each shown entry sleeps its picture pauses plus 500 ms; at speed 1 these are the plain run's
    // pauses, so entries 1 and 2 sleep nothing.
    shown_sleeps += std::accumulate(p.begin(), p.end(), std::int64_t{0}) + 500;
  }
  EXPECT_EQ(part.slept_ms, shown_sleeps) << "the pauses of entries 3 to 5 alone";
  using platform::testing::ReadTextRow;
  // The screen keeps the names of the entries that ran and leaves entry 6's row blank.
  EXPECT_EQ(ReadTextRow(1, 59, 69), "Bubble Sort");
  EXPECT_EQ(ReadTextRow(9, 59, 68), "Shell Sort");
  EXPECT_EQ(ReadTextRow(11, 59, 80), std::string(22, ' ')) << "entry 6's row stays empty";
  EXPECT_EQ(ReadTextRow(30, 60, 71), "verdisch....");
}

}  // namespace
}  // namespace sortbench
