/*
 * Reads the --entries and --speed arguments through strict digit parsers that refuse anything but
 * plain decimal digits, and quotes the refused text in the one-line message each parser leaves in
 * its error argument.
 */
#include "driver/run_choices.hpp"

#include <cstdint>

#include "driver/sort_table.hpp"
#include "platform/controls.hpp"

namespace sortbench {
namespace {

// Plain decimal digits only: no sign, no spaces, no hex, at most 9 digits.
std::optional<int> WholeNumber(std::string_view text) {
  // Nine digits at most keep value below 10^9, inside int, so the loop cannot overflow.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

// Appended piece by piece: GCC 12 warns falsely (-Wrestrict, GCC bug 105329)
// about a short literal put before a std::string.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text);
  quoted.push_back('"');
  return quoted;
}

std::optional<double> PlainDecimal(std::string_view text, std::size_t whole_digits,
                                   std::size_t places) {
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction =
      dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  // A lone ".", a trailing point such as "5.", an empty text, or too many digits on either side is
  // refused before any digit is read.
  if ((whole.empty() && fraction.empty()) || (dot != std::string_view::npos && fraction.empty()) ||
      whole.size() > whole_digits || fraction.size() > places) {
    return std::nullopt;
  }
  std::int64_t units = 0;  // of 10^-fraction.size()
  std::int64_t scale = 1;
  // Whole and fraction digits run together as one integer: "0.5" gives units 5 and scale 10, ".25"
  // gives 25 and 100; a second point lands in the fraction and fails the digit test.
  for (const std::string_view part : {whole, fraction}) {
    for (const char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      units = units * 10 + (c - '0');
    }
  }
  for (std::size_t i = 0; i < fraction.size(); ++i) scale *= 10;
  return static_cast<double>(units) / static_cast<double>(scale);
}

std::optional<EntryRange> ParseEntryRange(std::string_view text, std::string& error) {
  const std::size_t dash = text.find('-');
  // Without a dash, substr(0, npos) is the whole text and last repeats first, so "5" means 5-5;
  // "3-" or "-3" leaves one side empty, which WholeNumber refuses.
  const std::optional<int> first = WholeNumber(text.substr(0, dash));
  const std::optional<int> last =
      dash == std::string_view::npos ? first : WholeNumber(text.substr(dash + 1));
  if (!first || !last) {
    error = "--entries takes A-B, two entry numbers from 1 to 13, not " + Quoted(text);
    return std::nullopt;
  }
  if (*first < 1 || *last > ENTRY_COUNT || *first > *last) {
    error = "--entries " + std::string(text) + " is out of range: it needs 1 <= A <= B <= 13";
    return std::nullopt;
  }
  return EntryRange{*first, *last};
}

std::optional<double> ParseSpeed(std::string_view text, std::string& error) {
  // Three whole digits and four places: "0.0625" passes the form and then fails the range test
  // below.
  const std::optional<double> speed = PlainDecimal(text, 3, 4);
  if (!speed) {
    error = "--speed takes a factor from 0.1 to 10, such as 0.5 or 2, not " + Quoted(text);
    return std::nullopt;
  }
  if (*speed < platform::MIN_SPEED || *speed > platform::MAX_SPEED) {
    error = "--speed " + std::string(text) + " is out of range: it needs 0.1 <= F <= 10";
    return std::nullopt;
  }
  return speed;
}

}  // namespace sortbench
