#pragma once
#include <cstdint>

namespace platform {

inline constexpr std::int32_t WAIT_FOR_KEY = -1;

// -1 waits for a key. 100 ms or more: ends early at a key, which is tested
// while more than 50 ms remain, every 50 ms. 1 to 99 ms: a plain sleep that
// leaves any key pending. 0 and other negatives return at once.
//
// Under the controls (platform/controls.hpp) every pause but the wait for a
// key lasts its length divided by the speed, with the key tests at the same
// points of it, so that which pauses a key can cut stays decided by the
// length asked for. While paused a pause stands still, and a step ends it;
// once the shown run is cut, or the program is to end, a pause returns at
// once, and so does the wait for a key when the program is to end.
void Pause(std::int32_t ms);

// How long Pause(ms) lasts at the current speed, in whole milliseconds (at
// least 1 for a pause that sleeps): what the run tells its listeners.
std::int32_t PacedMs(std::int32_t ms);

}  // namespace platform

namespace platform {

// Set when there is neither a window nor a terminal to read keys from, or
// when the terminal's keyboard has gone (it hung up): a wait for a key then
// ends at once instead of never. Any thread may set it.
void SetNoKeyboard(bool no_keyboard);

}  // namespace platform
