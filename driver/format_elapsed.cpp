#include "driver/format_elapsed.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace sortbench {
namespace {

// 10^15 times a 53-bit significand needs more than 64 bits.
__extension__ typedef unsigned __int128 Wide;

constexpr int DECIMALS = 7;
constexpr double SMALLEST_SHOWN = 0.0000001;
// Beyond this the exact product with 10^15 no longer fits in 128 bits; no
// benchmark runs that long (over three billion years).
constexpr double LARGEST_EXACT = 1e23;

constexpr Wide PowerOfTen(int exponent) {
  Wide result = 1;
  for (int i = 0; i < exponent; ++i) result *= 10;
  return result;
}

constexpr Wide FEMTOS_PER_SECOND = PowerOfTen(15);
constexpr Wide FEMTOS_PER_DECIMAL_UNIT = PowerOfTen(15 - DECIMALS);
constexpr Wide DECIMAL_UNITS_PER_SECOND = PowerOfTen(DECIMALS);

// The exact binary value of seconds in whole units of 10^-15, fraction dropped.
Wide TruncatedFemtoseconds(double seconds) {
  int exponent = 0;
  const double mantissa = std::frexp(seconds, &exponent);
  // seconds == significand * 2^(exponent - 53) with an integer significand.
  const auto significand = static_cast<Wide>(std::ldexp(mantissa, 53));
  const int shift = exponent - 53;
  if (shift >= 0) return (significand << shift) * FEMTOS_PER_SECOND;
  if (shift <= -128) return 0;
  return (significand * FEMTOS_PER_SECOND) >> -shift;
}

// Divides, then goes up by one only when the remainder is more than half.
Wide DivideRoundingHalfDown(Wide value, Wide divisor) {
  const Wide quotient = value / divisor;
  const Wide remainder = value % divisor;
  return remainder * 2 > divisor ? quotient + 1 : quotient;
}

std::string Digits(Wide value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return digits;
}

// units counts 10^-7 seconds.
std::string FixedField(Wide units) {
  std::string integer_part = Digits(units / DECIMAL_UNITS_PER_SECOND);
  if (integer_part.size() < 2) integer_part.insert(0, 2 - integer_part.size(), ' ');
  std::string decimals = Digits(units % DECIMAL_UNITS_PER_SECOND);
  decimals.insert(0, static_cast<std::size_t>(DECIMALS) - decimals.size(), '0');
  return integer_part + "." + decimals;
}

std::string HugeField(double seconds) {
  if (std::isinf(seconds)) return "Infinity";
  const int power = static_cast<int>(std::floor(std::log10(seconds))) - 1;
  char field[64];
  std::snprintf(field, sizeof field, "%10.7f%%e+%d", seconds / std::pow(10.0, power), power);
  return field;
}

}  // namespace

std::string FormatElapsed(double seconds) {
  if (!(seconds >= SMALLEST_SHOWN)) return FixedField(0);
  if (seconds >= LARGEST_EXACT) return HugeField(seconds);

  const Wide femtos = TruncatedFemtoseconds(seconds);
  const Wide units = DivideRoundingHalfDown(femtos, FEMTOS_PER_DECIMAL_UNIT);
  const std::size_t integer_digits = Digits(femtos / FEMTOS_PER_SECOND).size();
  if (integer_digits <= 2) return FixedField(units);

  // 100 seconds or more: scale into two integer digits, naming the power.
  const int power = static_cast<int>(integer_digits) - 2;
  const Wide scaled = DivideRoundingHalfDown(units, PowerOfTen(power));
  return FixedField(scaled) + "%e+" + std::to_string(power);
}

}  // namespace sortbench
