#include "report/number_format.hpp"

#include <charconv>
#include <cstdio>

namespace report {

std::string Fixed(double value, int decimals) {
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return std::string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

std::string RoundTrip(double value) {
  char text[64];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace report
