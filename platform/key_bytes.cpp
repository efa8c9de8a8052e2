#include "platform/key_bytes.hpp"

namespace platform {
namespace {

constexpr unsigned char ESCAPE = 0x1b;

ControlKey PlainKey(unsigned char byte) {
  switch (byte) {
    case ' ':
      return ControlKey::PAUSE;
    case '.':
      return ControlKey::STEP;
    case '+':
    case '=':
      return ControlKey::FASTER;
    case '-':
      return ControlKey::SLOWER;
    case 'n':
    case 'N':
      return ControlKey::SKIP_ENTRY;
    case 'q':
    case 'Q':
      return ControlKey::QUIT;
    default:
      return ControlKey::OTHER;
  }
}

}  // namespace

std::optional<ControlKey> KeyBytes::Feed(unsigned char byte) {
  switch (state_) {
    case State::PLAIN:
      if (byte == ESCAPE) {
        state_ = State::ESCAPE;
        return std::nullopt;
      }
      return PlainKey(byte);
    case State::ESCAPE:
      if (byte == '[' || byte == 'O') {
        state_ = State::SEQUENCE;
        return std::nullopt;
      }
      // Alt with a key, or Escape typed twice: one key of no control's.
      state_ = State::PLAIN;
      return ControlKey::OTHER;
    case State::SEQUENCE:
      // Parameters and intermediates until the final byte, 0x40 to 0x7e.
      if (byte < 0x40 || byte > 0x7e) return std::nullopt;
      state_ = State::PLAIN;
      return byte == 'C' ? ControlKey::STEP : ControlKey::OTHER;  // C: Right arrow
  }
  return std::nullopt;
}

std::optional<ControlKey> KeyBytes::Timeout() {
  const State was = state_;
  state_ = State::PLAIN;
  if (was == State::ESCAPE) return ControlKey::QUIT;
  if (was == State::SEQUENCE) return ControlKey::OTHER;
  return std::nullopt;
}

}  // namespace platform
