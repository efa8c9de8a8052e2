#pragma once
// The key marker: set by a key press (or a request to close the window) on
// whichever thread sees it, tested and cleared by the program's pauses.

namespace platform {

void PressKey();
bool TestAndClearKey();

}  // namespace platform
