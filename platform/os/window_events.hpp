#pragma once
// What the window's events mean to the program.
#include "platform/controls.hpp"

union SDL_Event;

namespace platform {

// True for a key press that counts (a modifier or lock key alone does not)
// and for a request to close the window, which counts as a key press and
// nothing more. SDL follows the close request of its last window with
// SDL_QUIT, which does not count again: one request is one key press.
bool PressesKey(const SDL_Event& event);

// What a key press (one that PressesKey counts) means under the controls:
// the close request is QUIT.
ControlKey ControlKeyOf(const SDL_Event& event);

}  // namespace platform
