#pragma once
// The choices of a run that sortbench and sortbench-record take alike, read
// in one place: which entries are shown (--entries A-B) and at what pace
// (--speed F).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sortbench {

// text in double quotes, for the messages about a command line.
std::string Quoted(std::string_view text);

// Plain decimal digits with at most one point and digits after it ("2",
// "0.5", ".25"): at most whole_digits before the point and places after it.
// Nothing for any other text: no sign, no exponent, no spaces. Exact to the
// nearest double, since the digits are counted as a whole number first.
std::optional<double> PlainDecimal(std::string_view text, std::size_t whole_digits,
                                   std::size_t places);

struct EntryRange {
  int first;
  int last;
};

// "A-B" or "A", with 1 <= A <= B <= 13. On a mistake, nothing, with a
// one-line message (naming --entries) in error.
std::optional<EntryRange> ParseEntryRange(std::string_view text, std::string& error);

// A factor from 0.1 to 10 in plain decimal digits ("2", "0.5", ".25"). On a
// mistake, nothing, with a one-line message (naming --speed) in error.
std::optional<double> ParseSpeed(std::string_view text, std::string& error);

}  // namespace sortbench
