// The page's exchange sorts (platform/web/exchange_sorts.cpp), natively: pass
// for pass the plain routines, the same arrays plotted and the same array
// left, on arrays with and without equal elements.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sorts/exchange_sorts.hpp"
#include "sorts/generic/exchange_sorts.hpp"
#include "support/recording_plot.hpp"
#include "support/sort_check.hpp"

namespace sortbench {
namespace {

using testing::PlotRecord;
using testing::RecordedPlots;
using testing::ResetPlots;

// One routine's run: the array it left and every plot it drew, in order.
struct Outcome {
  std::vector<std::int32_t> array;
  std::vector<PlotRecord> plots;
};

template <typename Routine>
Outcome RunOf(Routine routine, std::vector<std::int32_t> array, std::int32_t n) {
  // Each run starts from an empty plot list with plotting on, so both runs of a pair begin alike.
  ResetPlots(1);
  // The array is taken by value, so each routine sorts its own copy and the caller's values stay
  // as they were for the next run.
  routine(ArrayView(array), n);
  // The recorded plots are copied here, before the next ResetPlots clears them.
  return {array, RecordedPlots()};
}

struct Arrays {
  std::string name;
  std::vector<std::int32_t> values;
  std::int32_t n;  // sorted: elements 1..n
};

std::vector<Arrays> AllArrays() {
  // With a fixed seed, every call builds the same arrays, so the page and plain routines see
  // identical input; FewValues draws 120 values from 1..3, full of equal elements.
  std::mt19937 draw(31);
  const auto drawn = [&draw](std::int32_t length, std::int32_t largest) {
    std::uniform_int_distribution<std::int32_t> value(1, largest);
    std::vector<std::int32_t> values(static_cast<std::size_t>(length));
    for (std::int32_t& v : values) v = value(draw);
    return values;
  };
  return {
      {"Empty", {}, 0},
      {"One", {7}, 1},
      {"TwoOutOfOrder", {2, 1}, 2},
      {"Descending", testing::Descending(60), 60},
      {"AllEqual", std::vector<std::int32_t>(20, 4), 20},
      {"Random", drawn(200, 1000), 200},
      {"FewValues", drawn(120, 3), 120},
      // The element after n must stay where it is.
      {"PrefixOfLongerArray", {3, 1, 2, 0}, 3},
  };
}

TEST(PageExchangeSortsTest, EachPassAsThePlainRoutine) {
  using Routine = void (*)(ArrayView, std::int32_t);
  const struct {
    const char* name;
    // The plain routines are wrapped in captureless lambdas, which convert to the same function
    // pointer type as the page's routines.
    Routine page, plain;
  } routines[] = {
      {"BubbleSort", BubbleSort,
       [](ArrayView array, std::int32_t n) { generic::BubbleSort(array, n); }},
      {"BubbleSort2", BubbleSort2,
       [](ArrayView array, std::int32_t n) { generic::BubbleSort2(array, n); }},
      {"ShakerSort", ShakerSort,
       [](ArrayView array, std::int32_t n) { generic::ShakerSort(array, n); }},
  };
  // Every routine meets every array, 3 x 8 = 24 traced cases.
  for (const auto& routine : routines) {
    for (const Arrays& arrays : AllArrays()) {
      SCOPED_TRACE(std::string(routine.name) + " on " + arrays.name);
      const Outcome page = RunOf(routine.page, arrays.values, arrays.n);
      const Outcome plain = RunOf(routine.plain, arrays.values, arrays.n);
      // Only the page's result is checked for sortedness; the plain one must simply match it.
      EXPECT_TRUE(testing::SortedRangeOf(arrays.values, page.array, 1, arrays.n));
      EXPECT_EQ(page.array, plain.array);
      // ASSERT ends the case on a count mismatch, because the loop below indexes both lists by k.
      ASSERT_EQ(page.plots.size(), plain.plots.size());
      for (std::size_t k = 0; k < page.plots.size(); ++k) {
        EXPECT_EQ(page.plots[k].elements, plain.plots[k].elements) << "plot " << k + 1;
        EXPECT_EQ(page.plots[k].pause_ms, plain.plots[k].pause_ms) << "plot " << k + 1;
      }
    }
  }
}

}  // namespace
}  // namespace sortbench
