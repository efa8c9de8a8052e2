#pragma once
// The process's main thread owns the window and its events; the program's own
// logic runs on one other thread and hands back its exit status.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// args holds the command-line arguments after the program name.
using Program = std::function<int(const std::vector<std::string>& args)>;

// Runs program on a thread of its own while this thread serves the window,
// and returns the program's status once it has returned and the window is
// closed. An exception that leaves the program is thrown again here.
int RunApplication(int argc, char** argv, const Program& program);

// Clears the screen and opens the window titled with the program's file name.
// Returns whether a window is showing; without one the program carries on
// with the in-memory screen alone, and its ended lines go to standard output.
// Outside RunApplication it only clears the screen and returns false.
bool OpenScreen();

// Standard input, output or error that the process was started without is
// held by /dev/null, on which reading or writing fails as on a closed one,
// so that no file opened later takes its number. RunApplication does it
// first; a program without it calls it before it opens anything.
void HoldClosedStandardDescriptors();

// The file name of a program path without its folder and extension:
// "build/driver/sortbench" and "sortbench.exe" both give "sortbench".
std::string ProgramName(std::string_view path);

}  // namespace platform
