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

// 1..n (n even, n >= 2) arranged so that every pass over 1..R with R >= 4
// leaves the right part R-1..R and the left part 1..R-2: each of those passes
// makes one more range wait on QuickSort2's stack, (n - 2) / 2 in all.
// Built from the small end up, each step undoing one pass: the pivot R-1 goes
// to the middle, R just before the end, and the middle's old value to the end.
// The pass then exchanges the middle with the end, its upward scan stops at R
// and its downward scan just below it, leaving the left part as it was.
inline std::vector<std::int32_t> RightPairArrangement(std::int32_t n) {
  std::vector<std::int32_t> values = {1, 2};
  for (std::int32_t r = 4; r <= n; r += 2) {
    const auto middle = static_cast<std::size_t>((1 + r) / 2 - 1);
    const auto size = static_cast<std::size_t>(r);
    values.resize(size);
    values[size - 1] = values[middle];
    values[size - 2] = r;
    values[middle] = r - 1;
  }
  return values;
}

}  // namespace sortbench::testing
