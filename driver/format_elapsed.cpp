#include "driver/format_elapsed.hpp"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sortbench {
namespace {

constexpr std::size_t DECIMALS = 7;
// The rounding looks at whole units of 10^-15 s; anything finer is dropped.
constexpr std::size_t FRACTION_DIGITS = 15;
constexpr double SMALLEST_SHOWN = 0.0000001;
constexpr std::size_t INTEGER_POSITIONS = 2;
constexpr std::string_view FIELD_OF_ZERO = " 0.0000000";

// Decimal digits, most significant first, without leading zeros ("0" for
// zero). Every value of the field passes through this form, so that the
// rounding is exact for every magnitude a double can hold.
using Digits = std::string;

// 10^15 times a 53-bit significand needs more than 64 bits.
__extension__ typedef unsigned __int128 Wide;

// A number in base 10^9, least significant limb first: enough to hold the
// largest double times 10^15 exactly.
class BigNumber {
 public:
  explicit BigNumber(Wide value) {
    do {
      limbs_.push_back(static_cast<std::uint32_t>(value % LIMB));
      value /= LIMB;
    } while (value != 0);
  }

  void MultiplyByPowerOfTwo(int exponent) {
    // 2^29 times a limb below 10^9, plus a carry, stays within 64 bits.
    constexpr int STEP = 29;
    while (exponent > 0) {
      const int bits = exponent < STEP ? exponent : STEP;
      exponent -= bits;
      std::uint64_t carry = 0;
      for (std::uint32_t& limb : limbs_) {
        const std::uint64_t product = (static_cast<std::uint64_t>(limb) << bits) + carry;
        limb = static_cast<std::uint32_t>(product % LIMB);
        carry = product / LIMB;
      }
      while (carry != 0) {
        limbs_.push_back(static_cast<std::uint32_t>(carry % LIMB));
        carry /= LIMB;
      }
    }
  }

  Digits ToDigits() const {
    Digits digits = std::to_string(limbs_.back());
    for (auto limb = limbs_.rbegin() + 1; limb != limbs_.rend(); ++limb) {
      const std::string part = std::to_string(*limb);
      digits.append(9 - part.size(), '0');
      digits += part;
    }
    return digits;
  }

 private:
  static constexpr std::uint32_t LIMB = 1000000000u;
  std::vector<std::uint32_t> limbs_;
};

// The exact binary value of a finite seconds >= 0 in whole units of 10^-15,
// the fraction dropped.
Digits TruncatedFemtoseconds(double seconds) {
  int exponent = 0;
  const double mantissa = std::frexp(seconds, &exponent);
  // seconds == significand * 2^shift with an integer significand below 2^53,
  // and significand * 10^15 below 2^103.
  const auto significand = static_cast<Wide>(std::ldexp(mantissa, 53));
  const int shift = exponent - 53;
  Wide femtos = significand;
  for (std::size_t i = 0; i < FRACTION_DIGITS; ++i) femtos *= 10;
  if (shift < 0) return BigNumber(-shift >= 128 ? 0 : femtos >> -shift).ToDigits();
  BigNumber number(femtos);
  number.MultiplyByPowerOfTwo(shift);
  return number.ToDigits();
}

Digits PlusOne(Digits digits) {
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
    if (*digit != '9') {
      ++*digit;
      return digits;
    }
    *digit = '0';
  }
  return "1" + digits;
}

// Drops the last `dropped` digits and goes up by one only when what was
// dropped is more than half a unit of the last digit kept.
Digits DropRoundingHalfDown(const Digits& digits, std::size_t dropped) {
  // Fewer digits than are dropped: the value is below a tenth of the unit.
  if (digits.size() < dropped) return "0";
  const std::size_t kept = digits.size() - dropped;
  const Digits result = kept == 0 ? Digits("0") : digits.substr(0, kept);
  const std::string_view rest = std::string_view(digits).substr(kept);
  const bool above_half =
      !rest.empty() &&
      (rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string_view::npos));
  return above_half ? PlusOne(result) : result;
}

// units counts 10^-7 seconds.
std::string FixedField(Digits units) {
  if (units.size() <= DECIMALS) units.insert(0, DECIMALS + 1 - units.size(), '0');
  std::string integer_part = units.substr(0, units.size() - DECIMALS);
  if (integer_part.size() < INTEGER_POSITIONS) {
    integer_part.insert(0, INTEGER_POSITIONS - integer_part.size(), ' ');
  }
  return integer_part + "." + units.substr(units.size() - DECIMALS);
}

}  // namespace

std::string FormatElapsed(double seconds) {
  if (std::isnan(seconds)) return "       NaN";
  if (std::isinf(seconds)) return seconds > 0 ? "  Infinity" : std::string(FIELD_OF_ZERO);
  if (!(seconds >= SMALLEST_SHOWN)) return std::string(FIELD_OF_ZERO);

  const Digits femtos = TruncatedFemtoseconds(seconds);
  const Digits units = DropRoundingHalfDown(femtos, FRACTION_DIGITS - DECIMALS);
  const std::size_t integer_digits =
      femtos.size() > FRACTION_DIGITS ? femtos.size() - FRACTION_DIGITS : 1;
  if (integer_digits <= INTEGER_POSITIONS) return FixedField(units);

  // 100 seconds or more: the rounded value scaled into two integer digits,
  // rounded again, and the power of ten named.
  const std::size_t power = integer_digits - INTEGER_POSITIONS;
  return FixedField(DropRoundingHalfDown(units, power)) + "%e+" + std::to_string(power);
}

}  // namespace sortbench
