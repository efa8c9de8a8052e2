// Every routine of the sort table on many random arrays, called the way the
// driver calls it and on ranges inside longer arrays, with plotting on and
// off. Each result is checked against a sorted copy, and every element
// outside the sorted part must stay as it was, also in every picture taken
// on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "driver/sort_table.hpp"
#include "support/recording_plot.hpp"
#include "support/sort_check.hpp"

namespace sortbench {
namespace {

using testing::RecordedPlots;
using testing::ResetPlots;
using testing::SortedRangeOf;

constexpr std::int32_t INT_MIN32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t INT_MAX32 = std::numeric_limits<std::int32_t>::max();
constexpr int ROUNDS = 150;

// How the values of one array are drawn. RapidSort's count table and its
// plots follow the span of the values, so every kind keeps that span either
// narrow or wider than a 32-bit count (where it sorts by QuickSort instead).
enum class Values { FewRepeated, Negative, NearMinimum, NearMaximum, WholeRange };
constexpr Values KINDS[] = {Values::FewRepeated, Values::Negative, Values::NearMinimum,
                            Values::NearMaximum, Values::WholeRange};

const char* KindName(Values kind) {
  switch (kind) {
    case Values::FewRepeated: return "few repeated values";
    case Values::Negative: return "negative values";
    case Values::NearMinimum: return "values at the 32-bit minimum";
    case Values::NearMaximum: return "values at the 32-bit maximum";
    case Values::WholeRange: return "the whole 32-bit range";
  }
  return "?";
}

// lo..hi is the part that will be sorted: with the whole range drawn, both
// extremes go inside it so that its span exceeds a 32-bit count.
std::vector<std::int32_t> RandomArray(std::mt19937& gen, std::int32_t length, Values kind,
                                      std::int32_t lo, std::int32_t hi) {
  std::uniform_int_distribution<std::int32_t> values(INT_MIN32, INT_MAX32);
  switch (kind) {
    case Values::FewRepeated: values = decltype(values)(-2, 2); break;
    case Values::Negative: values = decltype(values)(-3000, -1); break;
    case Values::NearMinimum: values = decltype(values)(INT_MIN32, INT_MIN32 + 40); break;
    case Values::NearMaximum: values = decltype(values)(INT_MAX32 - 40, INT_MAX32); break;
    case Values::WholeRange: break;
  }
  std::vector<std::int32_t> array(static_cast<std::size_t>(length));
  for (auto& v : array) v = values(gen);
  if (kind == Values::WholeRange && lo < hi) {
    std::uniform_int_distribution<std::int32_t> inside(lo, hi);
    const std::int32_t at_min = inside(gen);
    std::int32_t at_max = inside(gen);
    if (at_max == at_min) at_max = at_min == hi ? lo : at_min + 1;
    array[static_cast<std::size_t>(at_min - 1)] = INT_MIN32;
    array[static_cast<std::size_t>(at_max - 1)] = INT_MAX32;
  }
  return array;
}

// Every picture shows the whole array given to the routine, with the
// elements outside lo..hi as they were before the call.
::testing::AssertionResult PicturesKeepTheOutside(const std::vector<std::int32_t>& before,
                                                  std::int32_t lo, std::int32_t hi) {
  for (std::size_t k = 0; k < RecordedPlots().size(); ++k) {
    const std::vector<std::int32_t>& shown = RecordedPlots()[k].elements;
    if (shown.size() != before.size()) {
      return ::testing::AssertionFailure()
             << "picture " << k + 1 << " shows " << shown.size() << " elements, not "
             << before.size();
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
      const auto index = static_cast<std::int32_t>(i + 1);
      if ((index < lo || index > hi) && shown[i] != before[i]) {
        return ::testing::AssertionFailure()
               << "picture " << k + 1 << " has element " << index << " changed to " << shown[i];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

Values RandomKind(std::mt19937& gen) {
  return KINDS[std::uniform_int_distribution<std::size_t>(0, std::size(KINDS) - 1)(gen)];
}

// A length from 0 to 64, or the driver's 460 now and then.
std::int32_t RandomLength(std::mt19937& gen, int round) {
  if (round % 10 == 9) return 460;
  return std::uniform_int_distribution<std::int32_t>(0, 64)(gen);
}

class RandomArraysTest : public ::testing::TestWithParam<std::int32_t> {
 protected:
  void TearDown() override { ResetPlots(0); }
};

// The driver's call form: elements 1..n of an array that may run on past n.
TEST_P(RandomArraysTest, TableCallSortsTheFirstNElements) {
  std::mt19937 gen(1000u + static_cast<unsigned>(GetParam()));
  for (const SortEntry& entry : SortTable) {
    const bool has_routine = entry.count_routine != nullptr || entry.range_routine != nullptr;
    for (int round = 0; round < ROUNDS; ++round) {
      const Values kind = RandomKind(gen);
      std::int32_t n = RandomLength(gen, round);
      // The range form has no empty range in its contract.
      if (entry.range_routine != nullptr && n == 0) n = 1;
      const std::int32_t tail = std::uniform_int_distribution<std::int32_t>(0, 3)(gen);
      const std::vector<std::int32_t> before = RandomArray(gen, n + tail, kind, 1, n);
      std::vector<std::int32_t> array = before;

      ResetPlots(GetParam());
      CallRoutine(entry, array, n);

      std::ostringstream where;
      where << entry.label << ", round " << round << ", n " << n << " of " << n + tail << ", "
            << KindName(kind);
      if (has_routine) {
        ASSERT_TRUE(SortedRangeOf(before, array, 1, n)) << where.str();
      } else {
        ASSERT_EQ(array, before) << where.str() << ": an entry without a routine sorts nothing";
      }
      if (GetParam() == 0 || !has_routine) {
        ASSERT_TRUE(RecordedPlots().empty()) << where.str();
      }
      ASSERT_TRUE(PicturesKeepTheOutside(before, 1, n)) << where.str();
    }
  }
}

// The range form on lo..hi anywhere inside a longer array.
TEST_P(RandomArraysTest, RangeRoutinesSortOnlyTheirRange) {
  std::mt19937 gen(2000u + static_cast<unsigned>(GetParam()));
  for (const SortEntry& entry : SortTable) {
    if (entry.range_routine == nullptr) continue;
    for (int round = 0; round < ROUNDS; ++round) {
      const Values kind = RandomKind(gen);
      const std::int32_t length = std::max(RandomLength(gen, round), 1);
      std::uniform_int_distribution<std::int32_t> index(1, length);
      std::int32_t lo = index(gen);
      std::int32_t hi = index(gen);
      if (lo > hi) std::swap(lo, hi);
      const std::vector<std::int32_t> before = RandomArray(gen, length, kind, lo, hi);
      std::vector<std::int32_t> array = before;

      ResetPlots(GetParam());
      entry.range_routine(array, lo, hi);

      std::ostringstream where;
      where << entry.label << ", round " << round << ", range " << lo << ".." << hi << " of "
            << length << ", " << KindName(kind);
      ASSERT_TRUE(SortedRangeOf(before, array, lo, hi)) << where.str();
      if (GetParam() == 0) {
        ASSERT_TRUE(RecordedPlots().empty()) << where.str();
      }
      ASSERT_TRUE(PicturesKeepTheOutside(before, lo, hi)) << where.str();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PlotWhileSorting, RandomArraysTest, ::testing::Values(0, 1),
                         [](const auto& param_info) { return "Plot" + std::to_string(param_info.param); });

}  // namespace
}  // namespace sortbench
