#include "report/number_format.hpp"

#include <charconv>
#include <cstdio>
#include <system_error>

namespace report {

std::string Fixed(double value, int decimals) {
  // %f of a large double has over 300 digits: the text is as long as
  // printf says it will be, not as long as a buffer guessed.
  const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::string RoundTrip(double value) {
  // The longest shortest form is 24 characters: "-2.2250738585072014e-308".
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  if (result.ec == std::errc()) return std::string(text, result.ptr);
  const int length = std::snprintf(text, sizeof text, "%.17g", value);  // reads back alike
  return std::string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

}  // namespace report
