#pragma once
// Text from outside the program (a saved file's labels, a path from the
// command line) shown on a terminal: it must not move the cursor, end the
// line or fill the screen.
#include <cstddef>
#include <string>
#include <string_view>

namespace report {

inline constexpr std::size_t PRINTABLE_LENGTH = 100;

// text with every control character (C0, DEL, C1) and every byte that is not
// part of valid UTF-8 written as \n, \t or \xNN, and a backslash as \\; cut
// after max_characters characters of the result, with "..." in place of the
// rest.
std::string Printable(std::string_view text, std::size_t max_characters = PRINTABLE_LENGTH);

}  // namespace report
