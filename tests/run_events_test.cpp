// What a whole run tells its listeners, on the virtual clock: every entry's
// events in order, the timing bracketed by its own two clock readings with
// nothing else inside, and the pictures only while plots are on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/sort_data.hpp"
#include "driver/benchmark.hpp"
#include "driver/sort_table.hpp"
#include "platform/pause.hpp"
#include "platform/random.hpp"
#include "platform/run_events.hpp"
#include "support/virtual_clock.hpp"

namespace sortbench {
namespace {

// Each event as a word: "start 3", "timed", "read", "timed end", "shown" (or
// "shown sorted" when the shown run would start from a sorted array),
// "picture 10", "mark 500", "end 3"; publishes are left out but inside the
// timing, where they are "publish", as clock readings are "read".
class EventLog final : public platform::RunListener {
 public:
  void ScreenPublished(const platform::ColourIndex*, const platform::DirtyRect&) override {
    if (timing_) words.push_back("publish");
  }
  void EntryStarted(std::int32_t entry) override { words.push_back("start " + std::to_string(entry)); }
  void TimedPhaseStarted() override {
    words.push_back("timed");
    timing_ = true;
  }
  void TimedPhaseEnded() override {
    words.push_back("timed end");
    timing_ = false;
  }
  void ShownRunStarted(platform::ArrayValues values) override {
    // After the shuffle that the shown run sorts; the timing left it sorted.
    words.push_back(std::ranges::is_sorted(values) ? "shown sorted" : "shown");
    ExpectSortData(values);
  }
  void PictureDrawn(platform::ArrayValues values, std::int32_t pause_ms) override {
    words.push_back("picture " + std::to_string(pause_ms));
    ExpectSortData(values);
  }
  void EndStateMarked(platform::ArrayValues values, std::int32_t pause_ms) override {
    words.push_back("mark " + std::to_string(pause_ms));
    ExpectSortData(values);
  }
  void EntryEnded(std::int32_t entry) override { words.push_back("end " + std::to_string(entry)); }

  void Read() {
    if (timing_) words.push_back("read");
  }

  std::vector<std::string> words;

 private:
  // Every announcement shows the array as it stands, not a copy of old.
  static void ExpectSortData(platform::ArrayValues values) {
    ASSERT_EQ(values.size(), static_cast<std::size_t>(ELEMENT_COUNT));
    EXPECT_EQ(values.data(), &SortData[1]);
  }

  bool timing_ = false;
};

std::vector<std::string> RunLogged(const std::vector<std::string>& args) {
  EventLog log;
  platform::testing::VirtualClock clock;
  clock.on_read = [&](std::int64_t) { log.Read(); };
  platform::RestartRandom();
  platform::SetNoKeyboard(true);
  platform::AttachListener(&log);
  BenchmarkMain(args);
  platform::DetachListener(&log);
  platform::SetNoKeyboard(false);
  ShowPlots = 0;
  PlotWhileSorting = 0;
  return log.words;
}

// The words from "start k" to "end k".
std::vector<std::string> EntryWords(const std::vector<std::string>& words, int k) {
  const auto first = std::ranges::find(words, "start " + std::to_string(k));
  const auto last = std::ranges::find(words, "end " + std::to_string(k));
  EXPECT_NE(first, words.end());
  EXPECT_NE(last, words.end());
  if (first == words.end() || last == words.end() || last < first) return {};
  return {first, last + 1};
}

const std::vector<std::string> TIMING{"timed", "read", "read", "timed end", "shown"};

TEST(RunEvents, WithPlotsEveryEntryTellsItsPicturesBetweenItsStartAndEnd) {
  const std::vector<std::string> words = RunLogged({});
  for (int k = 1; k <= ENTRY_COUNT; ++k) {
    SCOPED_TRACE("entry " + std::to_string(k));
    const std::vector<std::string> entry = EntryWords(words, k);
    ASSERT_GE(entry.size(), 9u);
    // The shuffled array's picture, then the timing with nothing in it.
    const std::vector<std::string> opening{"start " + std::to_string(k), "picture 0"};
    EXPECT_TRUE(std::equal(opening.begin(), opening.end(), entry.begin()));
    EXPECT_TRUE(std::equal(TIMING.begin(), TIMING.end(), entry.begin() + 2));
    EXPECT_EQ(entry[entry.size() - 2], "mark 500");
    const auto pictures = std::count_if(entry.begin() + 7, entry.end() - 2, [](const std::string& w) {
      return w.starts_with("picture ");
    });
    EXPECT_EQ(static_cast<std::size_t>(pictures), entry.size() - 9) << "only pictures in the shown run";
    // Entry 12 has no routine, so its shown run draws nothing.
    EXPECT_EQ(pictures == 0, k == 12);
  }
  EXPECT_EQ(words.front(), "start 1");
  EXPECT_EQ(words.back(), "end 13");
}

TEST(RunEvents, WithoutPlotsNoPictureAndNoMark) {
  const std::vector<std::string> words = RunLogged({"-g"});
  std::vector<std::string> expected;
  for (int k = 1; k <= ENTRY_COUNT; ++k) {
    expected.push_back("start " + std::to_string(k));
    expected.insert(expected.end(), TIMING.begin(), TIMING.end());
    expected.push_back("end " + std::to_string(k));
  }
  EXPECT_EQ(words, expected);
}

}  // namespace
}  // namespace sortbench
