// Numbers as the reports print them, for any double a saved file may hold.
#include "report/number_format.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace report {
namespace {

TEST(Fixed, AsPrintfForEveryMagnitude) {
  const struct {
    double value;
    int decimals;
    std::string text;
  } cases[] = {
      {22.0, 3, "22.000"},
      {-45.45454, 1, "-45.5"},
      {0.0005, 3, "0.001"},  // 0.0005 is a little above its decimal
      {1e-300, 3, "0.000"},
      {-1e-300, 3, "-0.000"},
      {1e60, 3, "999999999999999949387135297074018866963645011013410073083904.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(Fixed(c.value, c.decimals), c.text) << c.text;

  // The widest of all: 309 digits, a sign, a point and the decimals.
  const std::string widest = Fixed(-std::numeric_limits<double>::max(), 3);
  EXPECT_EQ(widest.size(), 1 + 309 + 1 + 3u);
  EXPECT_TRUE(widest.starts_with("-17976931348623157")) << widest;
  EXPECT_TRUE(widest.ends_with("368.000")) << widest;
  EXPECT_EQ(Fixed(std::numeric_limits<double>::infinity(), 1), "inf");
}

TEST(RoundTrip, TheShortestFormThatReadsBack) {
  EXPECT_EQ(RoundTrip(0.1), "0.1");
  EXPECT_EQ(RoundTrip(5e-324), "5e-324");
  EXPECT_EQ(RoundTrip(-2.2250738585072014e-308), "-2.2250738585072014e-308");
  EXPECT_EQ(RoundTrip(-std::numeric_limits<double>::max()), "-1.7976931348623157e+308");
}

}  // namespace
}  // namespace report
