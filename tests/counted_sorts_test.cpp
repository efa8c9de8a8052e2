// The counting build of each routine: counts worked out by hand on small
// arrays, the counts that the inputs fix, and results equal to the timed build's.
#include "sorts/counted_sorts.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "sorts/counting_sort.hpp"
#include "sorts/exchange_sorts.hpp"
#include "sorts/gap_sorts.hpp"
#include "sorts/partition_sorts.hpp"
#include "sorts/selection_insertion_sorts.hpp"
#include "support/recording_plot.hpp"
#include "support/sort_check.hpp"

namespace sortbench {
namespace {

using testing::Ascending;
using testing::Descending;
using testing::ResetPlots;

using Counted = std::function<OperationCounts(ArrayView, std::int32_t n)>;
using Timed = std::function<void(ArrayView, std::int32_t n)>;

template <typename Routine>
Counted OnRange(Routine routine) {
  return [routine](ArrayView a, std::int32_t n) { return routine(a, 1, n); };
}
template <typename Routine>
Timed TimedOnRange(Routine routine) {
  return [routine](ArrayView a, std::int32_t n) { routine(a, 1, n); };
}

struct Routine {
  std::string name;
  Counted counted;
  Timed timed;
  bool exchanges;  // moves elements only by exchanging them
};

const std::vector<Routine>& Routines() {
  static const std::vector<Routine> routines = {
      {"BubbleSort", counted::BubbleSort, BubbleSort, true},
      {"ShakerSort", counted::ShakerSort, ShakerSort, true},
      {"BubbleSort2", counted::BubbleSort2, BubbleSort2, true},
      {"SelectionSort", counted::SelectionSort, SelectionSort, false},
      {"InsertSort", counted::InsertSort, InsertSort, false},
      {"ShellSort", counted::ShellSort, ShellSort, true},
      {"ShellSort2", counted::ShellSort2, ShellSort2, false},
      {"FastSort", OnRange(counted::FastSort), TimedOnRange(FastSort), true},
      {"QuickSort", OnRange(counted::QuickSort), TimedOnRange(QuickSort), true},
      {"QuickSort2", OnRange(counted::QuickSort2), TimedOnRange(QuickSort2), true},
      {"KelbrinQSort", OnRange(counted::KelbrinQSort), TimedOnRange(KelbrinQSort), true},
      {"RapidSort", OnRange(counted::RapidSort), TimedOnRange(RapidSort), false},
  };
  return routines;
}

const Routine& Named(const std::string& name) {
  for (const Routine& routine : Routines()) {
    if (routine.name == name) return routine;
  }
  throw std::invalid_argument(name);
}

struct HandCase {
  std::string routine;
  std::vector<std::int32_t> input;
  OperationCounts expected;
};

void PrintTo(const HandCase& c, std::ostream* os) { *os << c.routine << " on " << c.input.size(); }

// Each worked through the routine's steps by hand.
std::vector<HandCase> HandCases() {
  return {
      // One comparison, one exchange: two writes.
      {"BubbleSort", {2, 1}, {1, 1, 2, 0}},
      {"ShakerSort", {2, 1}, {1, 1, 2, 0}},
      // Its second pass covers no pair and compares nothing.
      {"BubbleSort2", {2, 1}, {1, 1, 2, 0}},
      // 3 1 2: the pass for 1 compares 1 and 2 against the held 3 and then 1;
      // the pass for 2 compares 2 with 3. Two stores a pass.
      {"SelectionSort", {3, 1, 2}, {3, 0, 4, 0}},
      // Held 1 against 3, then j = 0 ends the walk without a comparison;
      // held 2 against 3 and 1. A copy and a store each.
      {"InsertSort", {3, 1, 2}, {3, 0, 4, 0}},
      // Two equal values are exchanged too.
      {"ShellSort", {1, 1}, {1, 1, 2, 0}},
      // Gaps 9, 5, 3 have no positions; gap 2 stores a[2] back unread; gap 1
      // stores a[1] back, then moves 2 up and stores 1.
      {"ShellSort2", {2, 1}, {1, 0, 4, 0}},
      // The walk back starts below lo and compares nothing.
      {"FastSort", {2, 1}, {1, 1, 2, 0}},
      // Pivot 2: each scan compares once, then one exchange. The stack's 128
      // records of 8 bytes.
      {"QuickSort", {2, 1}, {2, 1, 2, 1024}},
      // 2 / 5 + 11 slots of 4 bytes.
      {"QuickSort2", {2, 1}, {2, 1, 2, 44}},
      // Its own pass leaves no part to hand on: no stack at all.
      {"KelbrinQSort", {2, 1}, {2, 1, 2, 0}},
      // i = j on the pivot: the scans compare and nothing is exchanged.
      {"QuickSort", {1, 2, 3}, {4, 0, 0, 1024}},
      // Both tests for every element, a store per element, a count per value
      // from 1 to 5.
      {"RapidSort", {5, 3, 5, 3, 5, 3, 1, 1}, {16, 0, 8, 20}},
  };
}

class HandCountTest : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandCountTest, CountsWhatTheStepsDo) {
  const HandCase& c = GetParam();
  std::vector<std::int32_t> array = c.input;
  ResetPlots(0);
  const OperationCounts got = Named(c.routine).counted(array, static_cast<std::int32_t>(array.size()));
  EXPECT_EQ(got.comparisons, c.expected.comparisons);
  EXPECT_EQ(got.exchanges, c.expected.exchanges);
  EXPECT_EQ(got.writes, c.expected.writes);
  EXPECT_EQ(got.working_bytes, c.expected.working_bytes);
}

INSTANTIATE_TEST_SUITE_P(Routines, HandCountTest, ::testing::ValuesIn(HandCases()));

constexpr std::int64_t N = 460;
constexpr std::int64_t PAIRS = N * (N - 1) / 2;

TEST(CountedSortsTest, AnAscendingInputIsNeverExchanged) {
  for (const Routine& routine : Routines()) {
    std::vector<std::int32_t> array = Ascending(N);
    EXPECT_EQ(routine.counted(array, N).exchanges, 0) << routine.name;
    EXPECT_EQ(array, Ascending(N)) << routine.name;
  }
}

TEST(CountedSortsTest, FixedCountsOnADescendingInput) {
  std::vector<std::int32_t> array = Descending(N);
  const OperationCounts bubble = counted::BubbleSort(array, N);
  EXPECT_EQ(bubble.comparisons, PAIRS);
  EXPECT_EQ(bubble.exchanges, PAIRS);  // every pair is an inversion
  EXPECT_EQ(bubble.writes, 2 * PAIRS);

  array = Descending(N);
  const OperationCounts insert = counted::InsertSort(array, N);
  EXPECT_EQ(insert.comparisons, PAIRS);  // the walk to j = 0 makes no last one
  EXPECT_EQ(insert.writes, PAIRS + (N - 1));

  // The first pass exchanges each element with its mirror image, a[230]
  // with itself not at all.
  array = Descending(N);
  EXPECT_EQ(counted::QuickSort(array, 1, N).exchanges, N / 2);
}

TEST(CountedSortsTest, SelectionSortComparesAsMuchWhateverTheInput) {
  std::mt19937 gen(7);
  std::vector<std::vector<std::int32_t>> inputs = {Ascending(N), Descending(N),
                                                   std::vector<std::int32_t>(N, 230)};
  inputs.push_back(Ascending(N));
  std::shuffle(inputs.back().begin(), inputs.back().end(), gen);
  for (std::vector<std::int32_t> array : inputs) {
    const OperationCounts c = counted::SelectionSort(array, N);
    EXPECT_EQ(c.comparisons, PAIRS);
    EXPECT_EQ(c.writes, 2 * (N - 1));
    EXPECT_EQ(c.exchanges, 0);
  }
}

// The ranges that find no room on QuickSort2's stack go to QuickSort while
// the stack is held: both tables at once.
TEST(CountedSortsTest, WorkingBytesAddTablesHeldAtOnce) {
  std::vector<std::int32_t> array = testing::RightPairArrangement(20);
  EXPECT_EQ(counted::QuickSort2(array, 1, 20).working_bytes, (20 / 5 + 11) * 4 + 1024);
  EXPECT_EQ(array, Ascending(20));
}

// Whatever the input, the counting build leaves the array as the timed one
// does, also where the growth of n takes them (the fallbacks, long stacks),
// and plots nothing.
TEST(CountedSortsTest, SortsExactlyAsTheTimedBuild) {
  std::mt19937 gen(29);
  for (const std::int32_t n : {2, 3, 17, 460, 1201}) {
    std::vector<std::int32_t> input(static_cast<std::size_t>(n));
    std::uniform_int_distribution<std::int32_t> value(1, n / 2 + 1);
    for (std::int32_t& v : input) v = value(gen);
    for (const Routine& routine : Routines()) {
      std::vector<std::int32_t> timed = input;
      std::vector<std::int32_t> counting = input;
      ResetPlots(1);
      routine.timed(timed, n);
      ResetPlots(1);
      const OperationCounts c = routine.counted(counting, n);
      EXPECT_TRUE(testing::RecordedPlots().empty()) << routine.name;
      EXPECT_EQ(counting, timed) << routine.name << " n " << n;
      EXPECT_GT(c.comparisons, 0) << routine.name;
      if (routine.exchanges) {
        EXPECT_EQ(c.writes, 2 * c.exchanges) << routine.name;
      } else {
        EXPECT_EQ(c.exchanges, 0) << routine.name;
      }
    }
  }
}

}  // namespace
}  // namespace sortbench
