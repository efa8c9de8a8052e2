#pragma once
// What the window needs from X11 beyond SDL. Both do nothing, or say -1,
// unless SDL's video is up on its X11 driver.
#include <string_view>

namespace platform {

// A display that goes away while the window shows (the X server ends, the
// connection breaks) ends the program with one line that names it, and
// status 1.
void EndWithOneLineWhenTheDisplayIsLost(std::string_view program_name);

// The bits per pixel of the display's default screen, which SDL does not
// tell for a display whose pixels it cannot draw, or -1.
int DisplayDepth();

}  // namespace platform
