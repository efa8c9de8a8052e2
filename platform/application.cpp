#include "platform/application.hpp"

#include "platform/screen.hpp"
#include "platform/text.hpp"

namespace platform {

// Placeholder until the SDL window is in place: runs the program headless on
// the calling thread.
int RunApplication(int argc, char** argv, const Program& program) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  SetLineEcho(true);
  return program(args);
}

bool OpenScreen() {
  ClearScreen();
  LocateText(1, 1);
  return false;
}

}  // namespace platform
