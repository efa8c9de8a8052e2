#include "platform/web/page_keys.hpp"

#include "platform/key_bytes.hpp"

namespace platform {

ControlKey PageControlKey(std::string_view key, std::string_view code) {
  if (key == "Escape") return ControlKey::QUIT;
  if (key == "ArrowRight") return ControlKey::STEP;
  // The keypad's point by its place, as the window's: some layouts make it
  // a comma.
  if (code == "NumpadDecimal" && key.size() == 1) return ControlKey::STEP;
  // One character of ASCII: what the terminal's byte of it means (' ', '.',
  // '+', '=', '-', 'n', 'q' and their capitals). Longer names ("Enter",
  // "ArrowLeft") and other characters are no control's.
  if (key.size() != 1) return ControlKey::OTHER;
  KeyBytes bytes;
  return bytes.Feed(static_cast<unsigned char>(key.front())).value_or(ControlKey::OTHER);
}

}  // namespace platform
