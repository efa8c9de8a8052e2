/*
 * Escapes text for a terminal by decoding each position as a UTF-8 sequence with SequenceLength,
 * then copying that sequence or writing it as an escape, counting one character per sequence or
 * stray byte. A byte that starts no valid sequence is escaped alone and decoding resumes at the
 * next byte, so one bad byte never hides the bytes after it.
 */
#include "report/printable.hpp"

#include <cstdint>

namespace report {
namespace {

// The length of the valid UTF-8 sequence at text[at], 0 when there is none.
// Overlong forms, surrogates and code points above U+10FFFF are not valid.
std::size_t SequenceLength(std::string_view text, std::size_t at, std::uint32_t& code_point) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  std::size_t length = 0;
  std::uint32_t least = 0;
  if (first < 0x80) {
    code_point = first;
    return 1;
  }
  if ((first & 0xE0) == 0xC0) {
    // For example the bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80, so the
    // length is 2.
    length = 2, least = 0x80, code_point = first & 0x1Fu;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3, least = 0x800, code_point = first & 0x0Fu;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4, least = 0x10000, code_point = first & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (byte(at + i) & 0x3Fu);
  }
  if (code_point < least || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return 0;
  }
  return length;
}

std::string Hex(std::uint32_t value) {
  constexpr char DIGITS[] = "0123456789abcdef";
  return std::string("\\x") + DIGITS[(value >> 4) & 0xF] + DIGITS[value & 0xF];
}

}  // namespace

std::string Printable(std::string_view text, std::size_t max_characters) {
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size();) {
    // The cut is checked before each character, so text of exactly max_characters characters gets
    // no "..."; with max_characters 0, any nonempty text becomes just "...".
    if (characters == max_characters) return shown + "...";
    std::uint32_t code_point = 0;
    const std::size_t length = SequenceLength(text, at, code_point);
    if (length == 0) {
      shown += Hex(static_cast<unsigned char>(text[at]));
      at += 1;
    } else {
      if (code_point == '\n') {
        shown += "\\n";
      } else if (code_point == '\t') {
        shown += "\\t";
      } else if (code_point == '\\') {
        shown += "\\\\";
      } else if (code_point < 0x20 || code_point == 0x7F) {
        shown += Hex(code_point);
      } else if (code_point >= 0x80 && code_point < 0xA0) {
        // C1 controls: some terminals read U+009B as the start of a sequence.
        for (std::size_t i = 0; i < length; ++i) shown += Hex(static_cast<unsigned char>(text[at + i]));
      } else {
        // These are the original bytes, already checked to be valid UTF-8 and not a control
        // character.
        shown.append(text, at, length);
      }
      at += length;
    }
    ++characters;
  }
  return shown;
}

}  // namespace report
