/*
 * Checks BubbleSort, BubbleSort2 and ShakerSort on shared cases. Each routine must sort elements
 * 1..n of a copy of the input. With recording on it must plot exactly its expected number of
 * times, always with a 10 ms pause, and with recording off it must not plot at all.
 */
#include "sorts/exchange_sorts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_plot.hpp"
#include "support/sort_check.hpp"

namespace sortbench {
namespace {

using testing::Ascending;
using testing::Descending;
using testing::RecordedPlots;
using testing::ResetPlots;
using testing::SortedRangeOf;

struct ExchangeCase {
  std::string name;
  std::vector<std::int32_t> input;
  std::int32_t n;
  // Plots of BubbleSort, BubbleSort2 and ShakerSort.
  std::size_t bubble_plots, bubble2_plots, shaker_plots;
  friend void PrintTo(const ExchangeCase& c, std::ostream* os) { *os << c.name; }
};

// By the table, BubbleSort plots n - 1 times whatever the order, while BubbleSort2 and ShakerSort
// plot once on Ascending460. On Descending460 ShakerSort plots 230 times, half of BubbleSort2's
// 460.
std::vector<ExchangeCase> Cases() {
  return {
      {"Empty", {}, 0, 0, 1, 1},
      {"One", {7}, 1, 0, 1, 1},
      {"TwoOutOfOrder", {2, 1}, 2, 1, 2, 1},
      {"Ascending460", Ascending(460), 460, 459, 1, 1},
      {"Descending460", Descending(460), 460, 459, 460, 230},
      {"Repeated", {5, 3, 5, 3, 5, 3, 1, 1}, 8, 7, 7, 3},
      // The element after n must stay where it is.
      {"PrefixOfLongerArray", {3, 1, 2, 0}, 3, 2, 2, 1},
  };
}

class ExchangeSortsTest : public ::testing::TestWithParam<ExchangeCase> {};

using Routine = void (*)(ArrayView, std::int32_t);

// Each run works on a fresh copy of the case input, so the three routines start from the same
// data, and ResetPlots(1) turns recording on.
void ExpectRun(Routine routine, const ExchangeCase& c, std::size_t expected_plots) {
  std::vector<std::int32_t> array = c.input;
  ResetPlots(1);
  routine(array, c.n);
  EXPECT_TRUE(SortedRangeOf(c.input, array, 1, c.n));
  EXPECT_EQ(RecordedPlots().size(), expected_plots);
  for (const auto& plot : RecordedPlots()) EXPECT_EQ(plot.pause_ms, 10);
}

TEST_P(ExchangeSortsTest, BubbleSort) { ExpectRun(BubbleSort, GetParam(), GetParam().bubble_plots); }
TEST_P(ExchangeSortsTest, BubbleSort2) {
  ExpectRun(BubbleSort2, GetParam(), GetParam().bubble2_plots);
}
TEST_P(ExchangeSortsTest, ShakerSort) { ExpectRun(ShakerSort, GetParam(), GetParam().shaker_plots); }

TEST_P(ExchangeSortsTest, NoPlotsWhileTimed) {
  for (Routine routine : {BubbleSort, BubbleSort2, ShakerSort}) {
    std::vector<std::int32_t> array = GetParam().input;
    // With plotting off, as in the timed runs, the sort must still finish while recording nothing.
    ResetPlots(0);
    routine(array, GetParam().n);
    EXPECT_TRUE(SortedRangeOf(GetParam().input, array, 1, GetParam().n));
    EXPECT_TRUE(RecordedPlots().empty());
  }
}

// Each instance is named after its case, so a failure names the input that caused it.
INSTANTIATE_TEST_SUITE_P(Cases, ExchangeSortsTest, ::testing::ValuesIn(Cases()),
                         [](const auto& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace sortbench
