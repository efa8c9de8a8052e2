#pragma once
// Checks shared by the routines' tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace sortbench::testing {

// after holds before with elements lo..hi (1-based) sorted and all others as
// they were.
inline ::testing::AssertionResult SortedRangeOf(const std::vector<std::int32_t>& before,
                                                const std::vector<std::int32_t>& after,
                                                std::int32_t lo, std::int32_t hi) {
  std::vector<std::int32_t> expected = before;
  if (lo <= hi) {
    std::sort(expected.begin() + (lo - 1), expected.begin() + hi);
  }
  if (after == expected) return ::testing::AssertionSuccess();
  auto out = ::testing::AssertionFailure();
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (after[i] != expected[i]) {
      return out << "element " << i + 1 << " is " << after[i] << ", expected " << expected[i];
    }
  }
  return out << "lengths differ";
}

inline std::vector<std::int32_t> Ascending(std::int32_t n) {
  std::vector<std::int32_t> values(static_cast<std::size_t>(n));
  std::iota(values.begin(), values.end(), 1);
  return values;
}

inline std::vector<std::int32_t> Descending(std::int32_t n) {
  std::vector<std::int32_t> values = Ascending(n);
  std::reverse(values.begin(), values.end());
  return values;
}

}  // namespace sortbench::testing
