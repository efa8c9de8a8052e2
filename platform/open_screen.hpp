#pragma once
// Opening the screen, as the program sees it: the in-memory screen is always
// there; a window to show it is the business of whoever runs the program
// (see platform/os/application.hpp), which says here how to ask for one.
#include <functional>

namespace platform {

// Clears the screen, puts the text cursor at row 1, column 1, and asks for a
// window. Returns whether a window is showing; without one the program
// carries on with the in-memory screen alone.
bool OpenScreen();

// How a window is asked for, or nothing (then no window is ever showing).
// Set while the program's thread is not running.
void SetWindowOpener(std::function<bool()> opener);

}  // namespace platform
