#pragma once
// The process's main thread owns the window and its events; the program's own
// logic runs on one other thread and hands back its exit status.
#include <functional>
#include <string>
#include <vector>

namespace platform {

// args holds the command-line arguments after the program name.
using Program = std::function<int(const std::vector<std::string>& args)>;

int RunApplication(int argc, char** argv, const Program& program);

// Clears the screen and opens the window titled with the program's file name.
// Returns whether a window is showing; without one the program carries on
// with the in-memory screen alone.
bool OpenScreen();

}  // namespace platform
