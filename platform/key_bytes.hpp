#pragma once
// The bytes a terminal sends for keys, read as the controls' keys: a byte is
// a key, but Escape starts the sequences of the special keys (Right arrow is
// ESC [ C or ESC O C). An Escape that nothing follows within a moment is the
// Escape key itself, which the reader says by calling Timeout.
#include <optional>

#include "platform/controls.hpp"

namespace platform {

class KeyBytes {
 public:
  // The key that this byte completes, if any.
  std::optional<ControlKey> Feed(unsigned char byte);
  // No byte came for a moment: a lone Escape is the Escape key.
  std::optional<ControlKey> Timeout();
  // Whether a sequence has begun and is not yet complete.
  bool Pending() const { return state_ != State::PLAIN; }

  // How long a lone Escape waits for the rest of a sequence.
  static constexpr int ESCAPE_WAIT_MS = 50;

 private:
  enum class State { PLAIN, ESCAPE, SEQUENCE };
  State state_ = State::PLAIN;
};

}  // namespace platform
