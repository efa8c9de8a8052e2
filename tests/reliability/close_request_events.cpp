// Under a display: one request to close the window, sent the way a window
// manager sends it, reaches the program as SDL's events for it and presses
// the key exactly once, however many events SDL makes of it.
//   close_request_events CLOSE_HELPER
// Exits 0 when it does; prints what it saw either way.
#include <SDL.h>
#include <SDL_syswm.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "platform/os/window_events.hpp"

extern char** environ;

namespace {

constexpr Uint64 DEADLINE_MS = 30000;

int Fail(const char* what) {
  std::fprintf(stderr, "close_request_events: %s: %s\n", what, SDL_GetError());
  return 1;
}

// Runs the helper with the window's id, and says whether it succeeded.
bool SendCloseRequest(const char* helper, unsigned long window) {
  std::string id = std::to_string(window);
  char* argv[] = {const_cast<char*>(helper), id.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, helper, nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: close_request_events CLOSE_HELPER\n");
    return 2;
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("no video");
  SDL_Window* window = SDL_CreateWindow("close_request_events", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, 640, 480, SDL_WINDOW_SHOWN);
  if (window == nullptr) return Fail("no window");
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return Fail("not an X11 window");
  }

  // Whatever the window's opening brought comes before the request.
  const Uint64 deadline = SDL_GetTicks64() + DEADLINE_MS;
  SDL_Event event;
  bool shown = false;
  while (!shown) {
    if (SDL_GetTicks64() > deadline) return Fail("the window was never shown");
    if (SDL_WaitEventTimeout(&event, 100) != 0 && event.type == SDL_WINDOWEVENT &&
        event.window.event == SDL_WINDOWEVENT_SHOWN) {
      shown = true;
    }
  }
  while (SDL_PollEvent(&event) != 0) {
  }

  if (!SendCloseRequest(argv[1], static_cast<unsigned long>(info.info.x11.window))) {
    return Fail("the close request could not be sent");
  }
  // SDL queues all that it makes of the request in one go: once the window's
  // close event is out, the rest is already waiting.
  int closes = 0;
  int quits = 0;
  int presses = 0;
  while (closes == 0) {
    if (SDL_GetTicks64() > deadline) return Fail("no close event");
    if (SDL_WaitEventTimeout(&event, 100) == 0) continue;
    do {
      if (event.type == SDL_QUIT) ++quits;
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) ++closes;
      if (platform::PressesKey(event)) ++presses;
    } while (SDL_PollEvent(&event) != 0);
  }
  std::printf("close request: %d close event(s), %d quit event(s), %d key press(es)\n", closes,
              quits, presses);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return presses == 1 ? 0 : 1;
}
