#include "platform/os/x_display.hpp"

#include <SDL.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

char g_program_name[64] = "sortbench";

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

// Xlib's own handler says "X connection to :0 broken" without naming the
// program, and exits; so does this one, with the program's name. The
// program's thread may still be running: nothing is torn down.
extern "C" int SayTheDisplayIsLost(Display* display) {
  std::fprintf(stderr, "%s: lost the display %s\n", g_program_name, DisplayString(display));
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

void EndWithOneLineWhenTheDisplayIsLost(std::string_view program_name) {
  if (!OnX11()) return;
  const std::size_t length = std::min(program_name.size(), sizeof g_program_name - 1);
  std::memcpy(g_program_name, program_name.data(), length);
  g_program_name[length] = '\0';
  XSetIOErrorHandler(SayTheDisplayIsLost);
}

int DisplayDepth() {
  if (!OnX11()) return -1;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return -1;
  const int depth = DefaultDepth(display, DefaultScreen(display));
  XCloseDisplay(display);
  return depth;
}

}  // namespace platform
