// What a run sounds, from what it tells its listeners: the rules on a few
// events, then whole runs on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "data/sort_data.hpp"
#include "driver/benchmark.hpp"
#include "driver/sort_table.hpp"
#include "platform/keyboard.hpp"
#include "platform/pause.hpp"
#include "platform/random.hpp"
#include "platform/run_events.hpp"
#include "sound/run_sounds.hpp"
#include "support/virtual_clock.hpp"

namespace sound {
namespace {

using Kind = SoundCommand::Kind;

struct Heard {
  std::int64_t at_ms;
  SoundCommand command;
};

std::vector<std::int32_t> Values(const SoundCommand& command) {
  return {command.values.begin(), command.values.begin() + command.count};
}

TEST(RunSounds, OnlyTheShownRunsPicturesAndTheEndStateSound) {
  std::vector<SoundCommand> heard;
  RunSounds sounds([&](const SoundCommand& command) { heard.push_back(command); });
  const std::vector<std::int32_t> shuffled{3, 1, 2, 5, 4};
  const std::vector<std::int32_t> reshuffled{2, 3, 1, 5, 4};
  const std::vector<std::int32_t> pass{2, 1, 3, 4, 5};
  const std::vector<std::int32_t> sorted{1, 2, 3, 4, 5};

  sounds.EntryStarted(1);
  sounds.PictureDrawn(shuffled, 0);  // the entry's first picture
  ASSERT_TRUE(heard.empty());
  sounds.TimedPhaseStarted();
  ASSERT_EQ(heard.size(), 1U);
  EXPECT_EQ(heard[0].kind, Kind::SILENCE);
  sounds.TimedPhaseEnded();
  sounds.ShownRunStarted(reshuffled);
  sounds.PictureDrawn(pass, 10);    // against the array the shown run started from
  sounds.PictureDrawn(pass, 10);    // nothing changed: nothing heard
  sounds.PictureDrawn(sorted, 300);
  sounds.EndStateMarked(sorted, 500);
  sounds.EntryEnded(1);
  ASSERT_EQ(heard.size(), 5U);
  EXPECT_EQ(heard[1].kind, Kind::TONES);
  EXPECT_EQ(Values(heard[1]), (std::vector<std::int32_t>{1, 3, 4, 5}));
  EXPECT_EQ(heard[1].gate_ms, 10);
  EXPECT_EQ(heard[2].kind, Kind::TONES);
  EXPECT_EQ(Values(heard[2]), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(heard[2].gate_ms, 300);
  EXPECT_EQ(heard[3].kind, Kind::SWEEP);
  EXPECT_EQ(Values(heard[3]), sorted);
  EXPECT_EQ(heard[3].gate_ms, 500);
  EXPECT_EQ(heard[4].kind, Kind::END_SWEEP);

  // The next entry's first picture is silent again.
  sounds.EntryStarted(2);
  sounds.PictureDrawn(shuffled, 0);
  EXPECT_EQ(heard.size(), 5U);
}

// A whole run with the sound listening, every command stamped with the
// virtual time, and the moments of the pictures and the timed phases.
struct RunHeard {
  std::vector<Heard> heard;
  std::vector<std::int64_t> pictures_ms;  // of the shown runs, in order
  std::vector<std::int64_t> changes_ms;   // those that changed the array
  std::vector<std::pair<std::int64_t, std::int64_t>> timed_ms;
  std::vector<std::int64_t> end_states_ms;
  std::vector<std::int64_t> entry_ends_ms;
};

class Moments final : public platform::RunListener {
 public:
  Moments(platform::testing::VirtualClock& clock, RunHeard& run) : clock_(clock), run_(run) {}
  void TimedPhaseStarted() override { run_.timed_ms.emplace_back(clock_.NowMs(), -1); }
  void TimedPhaseEnded() override { run_.timed_ms.back().second = clock_.NowMs(); }
  void ShownRunStarted(platform::ArrayValues values) override {
    shown_ = true;
    last_.assign(values.begin(), values.end());
  }
  void PictureDrawn(platform::ArrayValues values, std::int32_t) override {
    if (!shown_) return;
    run_.pictures_ms.push_back(clock_.NowMs());
    if (!std::equal(values.begin(), values.end(), last_.begin(), last_.end())) {
      run_.changes_ms.push_back(clock_.NowMs());
    }
    last_.assign(values.begin(), values.end());
  }
  void EndStateMarked(platform::ArrayValues, std::int32_t) override {
    shown_ = false;
    run_.end_states_ms.push_back(clock_.NowMs());
  }
  void EntryEnded(std::int32_t) override { run_.entry_ends_ms.push_back(clock_.NowMs()); }

 private:
  platform::testing::VirtualClock& clock_;
  RunHeard& run_;
  bool shown_ = false;
  std::vector<std::int32_t> last_;
};

RunHeard RunListening(const std::vector<std::string>& args, bool key_in_end_states) {
  RunHeard run;
  platform::testing::VirtualClock clock;
  // Every work step takes a millisecond, so that the timed phases last.
  clock.on_read = [&](std::int64_t) { clock.AdvanceMs(1); };
  if (key_in_end_states) {
    clock.before_sleep = [&](std::int64_t, std::int32_t ms) {
      if (ms == 50 && !run.end_states_ms.empty() &&
          run.end_states_ms.size() > run.entry_ends_ms.size()) {
        platform::PressKey();
      }
    };
  }
  Moments moments(clock, run);
  RunSounds sounds([&](const SoundCommand& command) {
    run.heard.push_back({clock.NowMs(), command});
  });
  platform::RestartRandom();
  platform::SetNoKeyboard(true);
  platform::AttachListener(&moments);
  platform::AttachListener(&sounds);
  sortbench::BenchmarkMain(args);
  platform::DetachListener(&sounds);
  platform::DetachListener(&moments);
  platform::SetNoKeyboard(false);
  while (platform::TestAndClearKey()) {
  }
  sortbench::ShowPlots = 0;
  return run;
}

TEST(RunSoundsWholeRun, TonesComeAtThePicturesAndNothingSoundsWhileTimed) {
  const RunHeard run = RunListening({}, false);
  ASSERT_EQ(run.timed_ms.size(), std::size_t{sortbench::ENTRY_COUNT});
  ASSERT_EQ(run.end_states_ms.size(), std::size_t{sortbench::ENTRY_COUNT});
  std::vector<std::int64_t> tones_ms;
  std::size_t sweeps = 0;
  for (const Heard& h : run.heard) {
    if (h.command.kind == Kind::TONES) {
      tones_ms.push_back(h.at_ms);
      EXPECT_GE(h.command.count, 1);
      EXPECT_LE(h.command.count, MAX_TONES_PER_PICTURE);
    }
    if (h.command.kind == Kind::SWEEP) {
      EXPECT_EQ(h.at_ms, run.end_states_ms[sweeps]);
      EXPECT_EQ(h.command.gate_ms, 500);
      ++sweeps;
    }
    for (const auto& [start, end] : run.timed_ms) {
      const bool inside = h.at_ms > start && h.at_ms < end;
      EXPECT_FALSE(inside) << "a command at " << h.at_ms << " ms, in the timing " << start
                           << "-" << end;
    }
  }
  EXPECT_EQ(sweeps, std::size_t{sortbench::ENTRY_COUNT});
  // Every picture that changed the array sounds, once; the others are silent.
  // (Each picture's pause keeps the moments of two pictures apart.)
  EXPECT_EQ(tones_ms, run.changes_ms);
  EXPECT_LT(run.changes_ms.size(), run.pictures_ms.size());
  // Each sweep stops where its entry ends: the whole pause after the mark.
  std::size_t ends = 0;
  for (const Heard& h : run.heard) {
    if (h.command.kind != Kind::END_SWEEP) continue;
    EXPECT_EQ(h.at_ms, run.entry_ends_ms[ends]);
    EXPECT_EQ(h.at_ms - run.end_states_ms[ends], 500);
    ++ends;
  }
  EXPECT_EQ(ends, std::size_t{sortbench::ENTRY_COUNT});
}

TEST(RunSoundsWholeRun, AKeyThatCutsTheEndStateShortCutsTheSweep) {
  const RunHeard run = RunListening({}, true);
  std::size_t ends = 0;
  for (const Heard& h : run.heard) {
    if (h.command.kind != Kind::END_SWEEP) continue;
    // The key is seen at the pause's second test, 50 ms in.
    EXPECT_EQ(h.at_ms - run.end_states_ms[ends], 50);
    ++ends;
  }
  EXPECT_EQ(ends, std::size_t{sortbench::ENTRY_COUNT});
}

TEST(RunSoundsWholeRun, WithoutPlotsNothingSounds) {
  const RunHeard run = RunListening({"-g"}, false);
  for (const Heard& h : run.heard) {
    EXPECT_TRUE(h.command.kind == Kind::SILENCE || h.command.kind == Kind::END_SWEEP);
  }
}

}  // namespace
}  // namespace sound
