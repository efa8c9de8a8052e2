#pragma once
// The key marker: set by a key press (or a request to close the window) on
// whichever thread sees it, tested and cleared by the program's pauses.

namespace platform {

void PressKey();
bool TestAndClearKey();
bool KeyPressed();  // the marker's state, left as it is

// The waits say while they look for a key. A reader of a terminal takes a
// key from it only while a wait looks and the marker is clear, so that what
// is typed after the key that ends a wait stays in the terminal for whoever
// reads it next. The listener, if any, is called on the waiting thread at
// each change.
void LookForKeys(bool looking);
bool LookingForKeys();
void SetLookingListener(void (*listener)());

}  // namespace platform
