// The counting pass inside whole runs on the virtual clock, and the inputs of
// --input as the run makes and shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "data/inputs.hpp"
#include "data/sort_data.hpp"
#include "driver/benchmark.hpp"
#include "driver/counting_pass.hpp"
#include "driver/sort_table.hpp"
#include "platform/keyboard.hpp"
#include "platform/open_screen.hpp"
#include "platform/random.hpp"
#include "platform/run_events.hpp"
#include "platform/screen.hpp"
#include "support/screen_probe.hpp"
#include "support/virtual_clock.hpp"

namespace sortbench {
namespace {

using platform::testing::LitPixels;
using platform::testing::Pixel;
using platform::testing::VirtualClock;

std::uint64_t Hash(std::span<const std::int32_t> values) {
  std::uint64_t hash = 1469598103934665603u;  // FNV-1a
  for (const std::int32_t v : values) hash = (hash ^ static_cast<std::uint32_t>(v)) * 1099511628211u;
  return hash;
}

class ShownArrays final : public platform::RunListener {
 public:
  void ShownRunStarted(platform::ArrayValues values) override { hashes.push_back(Hash(values)); }
  std::vector<std::uint64_t> hashes;
};

struct RunSeen {
  std::vector<std::uint64_t> at_readings;  // SortData at every clock reading
  std::vector<std::uint64_t> shown;        // the array each shown run starts from
  std::string out;
};

RunSeen WholeRun(const std::vector<std::string>& args) {
  RunSeen seen;
  platform::RestartRandom();
  platform::TestAndClearKey();
  PlotWhileSorting = 0;
  VirtualClock clock;
  clock.on_read = [&](std::int64_t) { seen.at_readings.push_back(Hash(SortData.Values())); };
  ShownArrays shown;
  platform::AttachListener(&shown);
  platform::PressKey();  // so that the final wait ends at once
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(BenchmarkMain(args), 0);
  seen.out = ::testing::internal::GetCapturedStdout();
  platform::DetachListener(&shown);
  seen.shown = shown.hashes;
  ShowPlots = 0;
  return seen;
}

// The rows of the counts table, without the time per comparison.
std::vector<std::string> CountRows(const std::string& out) {
  std::vector<std::string> rows;
  const std::size_t header = out.find("ns/comparison\n");
  if (header == std::string::npos) return rows;
  std::istringstream lines(out.substr(out.find('\n', header) + 1));
  std::string line;
  while (rows.size() < ENTRY_COUNT && std::getline(lines, line)) {
    rows.push_back(line.substr(0, line.rfind(' ')));
  }
  return rows;
}

TEST(CountingPass, LeavesEveryArrayAndTheRandomStreamAsTheyWere) {
  const RunSeen plain = WholeRun({"-g"});
  const RunSeen counted = WholeRun({"-g", "--counts"});
  EXPECT_EQ(plain.at_readings.size(), 2u * ENTRY_COUNT);
  EXPECT_EQ(counted.at_readings, plain.at_readings);
  EXPECT_EQ(counted.shown, plain.shown);
  EXPECT_EQ(plain.out.find("What each method did"), std::string::npos);
  EXPECT_EQ(CountRows(counted.out).size(), static_cast<std::size_t>(ENTRY_COUNT)) << counted.out;
}

// Entries on their own, from the run's first draw: the quick ones, on an
// input whose preparation draws too.
report::EntryTimes EntryRun(std::int32_t k, const RunPlan& plan, std::vector<std::uint64_t>* seen) {
  platform::RestartRandom();
  PlotWhileSorting = 0;
  VirtualClock clock;
  clock.on_read = [&](std::int64_t) {
    if (seen != nullptr) seen->push_back(Hash(SortData.Values()));
  };
  ShownArrays shown;
  platform::AttachListener(&shown);
  report::EntryTimes times = RunEntry(k, plan);
  platform::DetachListener(&shown);
  // The arrays after the timed phase are sorted whatever was sorted; the one
  // the shown run starts from is the next draw's.
  if (seen != nullptr) seen->insert(seen->end(), shown.hashes.begin(), shown.hashes.end());
  return times;
}

TEST(CountingPass, CountsTheSameInEveryRunAndLeaveTheEntryAsItWas) {
  for (const Input input : {Input::RANDOM, Input::NEARLY_SORTED, Input::FEW_UNIQUE}) {
    for (const std::int32_t k : {7, 8, 11, 12, 13}) {
      std::vector<std::uint64_t> plain_seen;
      std::vector<std::uint64_t> counted_seen;
      EntryRun(k, {3, input, false}, &plain_seen);
      const report::EntryTimes once = EntryRun(k, {1, input, true}, nullptr);
      const report::EntryTimes again = EntryRun(k, {1, input, true}, nullptr);
      const report::EntryTimes three = EntryRun(k, {3, input, true}, &counted_seen);
      EXPECT_EQ(counted_seen, plain_seen) << InputName(input) << " entry " << k;
      // Each sample reads the clock twice, and so does its own baseline
      // where the entry has a routine; then the shown run's start.
      const std::size_t readings_per_sample = HasRoutine(EntryNumber(k)) ? 4 : 2;
      ASSERT_EQ(plain_seen.size(), 3u * readings_per_sample + 1);
      ASSERT_TRUE(once.counts && again.counts && three.counts);
      // The first sample sorts the same arrays however many follow.
      for (const report::EntryTimes* other : {&again, &three}) {
        EXPECT_EQ(other->counts->comparisons, once.counts->comparisons) << k;
        EXPECT_EQ(other->counts->exchanges, once.counts->exchanges) << k;
        EXPECT_EQ(other->counts->writes, once.counts->writes) << k;
        EXPECT_EQ(other->counts->working_bytes, once.counts->working_bytes) << k;
      }
    }
  }
}

std::int64_t Inversions(const std::array<std::int32_t, ELEMENT_COUNT>& a) {
  std::int64_t inversions = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = i + 1; j < a.size(); ++j) inversions += a[i] > a[j] ? 1 : 0;
  }
  return inversions;
}

// Each exchange of neighbours out of order removes one inversion.
TEST(CountingPass, BubbleSortExchangesTheInversionsOfTheFirstSample) {
  platform::RestartRandom();
  FillArray(SortData);
  ShuffleArray(SortData);
  std::array<std::int32_t, ELEMENT_COUNT> array{};
  std::ranges::copy(SortData.Values(), array.begin());
  const OperationCounts counts = CountFirstSample(EntryNumber(1), ShuffleArray);

  std::int64_t inversions = 0;
  for (std::int32_t repetition = 1; repetition <= REPEAT_COUNT; ++repetition) {
    ShuffleArray(array);
    inversions += Inversions(array);
    std::ranges::sort(array);
  }
  EXPECT_EQ(counts.exchanges, inversions);
  EXPECT_EQ(counts.comparisons, std::int64_t{REPEAT_COUNT} * ELEMENT_COUNT * (ELEMENT_COUNT - 1) / 2);
}

TEST(CountedCall, EveryEntrySortsAsItsTimedCall) {
  platform::RestartRandom();
  for (const SortEntry& entry : SortTable) {
    std::vector<std::int32_t> timed(ELEMENT_COUNT);
    FillInput(Input::RANDOM, timed, ELEMENT_COUNT);
    ShuffleArray(timed);
    std::vector<std::int32_t> counting = timed;
    PlotWhileSorting = 0;
    CallRoutine(entry, timed, ELEMENT_COUNT);
    const OperationCounts counts = CountedCall(entry, counting, ELEMENT_COUNT);
    EXPECT_EQ(counting, timed) << entry.label;
    EXPECT_EQ(counts.comparisons > 0, HasRoutine(entry)) << entry.label;
  }
}

// The picture that opens an entry is the input, as its first sort gets it.
TEST(Inputs, TheFirstPictureShowsTheInput) {
  platform::OpenScreen();
  for (const Input input : ALL_INPUTS) {
    platform::RestartRandom();
    std::vector<std::int32_t> expected(ELEMENT_COUNT);
    FillInput(input, expected, ELEMENT_COUNT);
    PrepareInput(input, expected, ELEMENT_COUNT);
    std::vector<Pixel> points;
    for (std::int32_t i = 1; i <= ELEMENT_COUNT; ++i) points.push_back({i, expected[static_cast<std::size_t>(i - 1)]});
    std::ranges::sort(points, {}, [](const Pixel p) { return std::pair(p.y, p.x); });
    points.erase(std::unique(points.begin(), points.end()), points.end());

    platform::RestartRandom();
    ShowPlots = 1;
    VirtualClock clock;
    std::vector<Pixel> first_picture;
    bool red_only = true;
    clock.on_read = [&](std::int64_t) {
      if (!first_picture.empty()) return;
      first_picture = LitPixels(0, 0, ELEMENT_COUNT, ELEMENT_COUNT);
      for (const Pixel p : first_picture) red_only &= platform::PixelAt(p.x, p.y) == platform::COLOUR_LIGHT_RED;
    };
    RunEntry(12, {1, input, false});  // the entry without a sort: its picture is the input's
    ShowPlots = 0;
    PlotWhileSorting = 0;
    EXPECT_EQ(first_picture, points) << InputName(input);
    EXPECT_TRUE(red_only) << InputName(input);
  }
}

}  // namespace
}  // namespace sortbench
