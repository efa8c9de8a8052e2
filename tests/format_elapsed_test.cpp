#include "driver/format_elapsed.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sortbench {
namespace {

TEST(FormatElapsed, ExamplesOfTheResultsColumn) {
  EXPECT_EQ(FormatElapsed(0), " 0.0000000");
  EXPECT_EQ(FormatElapsed(0.00000006), " 0.0000000");
  EXPECT_EQ(FormatElapsed(0.0000001), " 0.0000001");
  EXPECT_EQ(FormatElapsed(0.05), " 0.0500000");
  EXPECT_EQ(FormatElapsed(0.5), " 0.5000000");
  EXPECT_EQ(FormatElapsed(1.23456789), " 1.2345679");
  EXPECT_EQ(FormatElapsed(12.345678949), "12.3456789");
  EXPECT_EQ(FormatElapsed(123.4567891), "12.3456789%e+1");
  EXPECT_EQ(FormatElapsed(1234.5), "12.3450000%e+2");
}

TEST(FormatElapsed, RoundingCarriesIntoTheIntegerPart) {
  EXPECT_EQ(FormatElapsed(9.99999996), "10.0000000");
  EXPECT_EQ(FormatElapsed(99.99999996), "100.0000000");
  EXPECT_EQ(FormatElapsed(999.9999999), "100.0000000%e+1");
  EXPECT_EQ(FormatElapsed(0.99999995000001), " 1.0000000");
}

// The remainder beyond the seventh decimal counts in whole femtoseconds of
// the double's exact value, and exactly half a unit rounds down.
TEST(FormatElapsed, HalfwayCasesRoundDown) {
  EXPECT_EQ(FormatElapsed(0.00000015), " 0.0000001");  // the double lies below the half
  // 0.50000005000000014...: what lies below 10^-15 is dropped, leaving half.
  EXPECT_EQ(FormatElapsed(0.5000000500000001), " 0.5000000");
  EXPECT_EQ(FormatElapsed(0.50000005000001), " 0.5000001");
  EXPECT_EQ(FormatElapsed(0.25000005), " 0.2500000");  // 0.25000004999999997...
  EXPECT_EQ(FormatElapsed(0.375), " 0.3750000");
  // 1.5 * 2^-20 = 0.00000143051147460937500: beyond the seventh decimal lies
  // 0.43051147460937500, truncated to 0.43051147 units: down.
  EXPECT_EQ(FormatElapsed(0x1.8p-20), " 0.0000014");
  // Rounded to 100.0000005 and 100.0000015 first; scaling by ten then leaves
  // an exact half, which stays down.
  EXPECT_EQ(FormatElapsed(100.0000005), "10.0000000%e+1");
  EXPECT_EQ(FormatElapsed(100.0000015), "10.0000001%e+1");
}

// The scaled form is rounded from the value already rounded to seven
// decimals: 100.00000051 becomes 100.0000005 first, and a tenth of that is an
// exact half, which stays down. Rounding the scaled value straight from the
// double, or through a floating-point quotient, gives 10.0000001 instead.
TEST(FormatElapsed, ScaledFormRoundsTheSevenDecimalValue) {
  EXPECT_EQ(FormatElapsed(100.00000051), "10.0000000%e+1");
  EXPECT_EQ(FormatElapsed(100.00000050000001), "10.0000000%e+1");
  EXPECT_EQ(FormatElapsed(100.00000151), "10.0000001%e+1");
  EXPECT_EQ(FormatElapsed(100.0000016), "10.0000002%e+1");
  EXPECT_EQ(FormatElapsed(987.65432149), "98.7654321%e+1");
  EXPECT_EQ(FormatElapsed(987.65432151), "98.7654321%e+1");  // 987.6543215 first
}

TEST(FormatElapsed, TinyAndLargeValues) {
  EXPECT_EQ(FormatElapsed(9.9999999e-8), " 0.0000000");
  EXPECT_EQ(FormatElapsed(1e-300), " 0.0000000");
  EXPECT_EQ(FormatElapsed(99.99999994), "99.9999999");
  EXPECT_EQ(FormatElapsed(100), "10.0000000%e+1");
  EXPECT_EQ(FormatElapsed(12345678.9), "12.3456789%e+6");
}

// One exact path up to the largest double: the digits are counted and the
// value rounded as for any other time.
TEST(FormatElapsed, HugeValuesFollowTheSameRule) {
  EXPECT_EQ(FormatElapsed(std::nextafter(1e23, 0.0)), "100.0000000%e+21");
  EXPECT_EQ(FormatElapsed(1e23), "100.0000000%e+21");  // the double lies below 10^23
  EXPECT_EQ(FormatElapsed(std::nextafter(1e23, 1e24)), "10.0000000%e+22");
  EXPECT_EQ(FormatElapsed(0x1p64), "18.4467441%e+18");  // 18446744073709551616
  EXPECT_EQ(FormatElapsed(1e300), "10.0000000%e+299");
  EXPECT_EQ(FormatElapsed(std::numeric_limits<double>::max()), "17.9769313%e+307");
}

TEST(FormatElapsed, NotANumberAndInfinityFillTheField) {
  EXPECT_EQ(FormatElapsed(std::numeric_limits<double>::infinity()), "  Infinity");
  EXPECT_EQ(FormatElapsed(std::numeric_limits<double>::quiet_NaN()), "       NaN");
  EXPECT_EQ(FormatElapsed(-0.0), " 0.0000000");
}

}  // namespace
}  // namespace sortbench
