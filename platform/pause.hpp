#pragma once
#include <cstdint>

namespace platform {

inline constexpr std::int32_t WAIT_FOR_KEY = -1;

// -1 waits for a key. 100 ms or more: ends early at a key, which is tested
// while more than 50 ms remain, every 50 ms. 1 to 99 ms: a plain sleep that
// leaves any key pending. 0 and other negatives return at once.
void Pause(std::int32_t ms);

}  // namespace platform

namespace platform {

// Set when there is neither a window nor a terminal to read keys from, or
// when the terminal's keyboard has gone (it hung up): a wait for a key then
// ends at once instead of never. Any thread may set it.
void SetNoKeyboard(bool no_keyboard);

}  // namespace platform
