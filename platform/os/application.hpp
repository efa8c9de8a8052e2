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

struct ApplicationOptions {
  // Plays the run's pictures on the sound device, where there is one.
  bool sound = false;
  // The program plots, and so takes its pauses: without a display, the
  // line that says so adds that they still run.
  bool plots = false;
  // The keys have the meanings of platform/controls.hpp, and the window's
  // close button ends the program; the title shows the pause and the speed.
  bool controls = false;
};

// Runs program on a thread of its own while this thread serves the window,
// and returns the program's status once it has returned and the window is
// closed. An exception that leaves the program is thrown again here.
int RunApplication(int argc, char** argv, const Program& program,
                   const ApplicationOptions& options = {});

// While program runs, OpenScreen (platform/open_screen.hpp) opens the window
// titled with the program's file name, once; without one the program carries
// on with the in-memory screen alone, and its ended lines go to standard
// output.

// The file name of a program path without its folder and extension:
// "build/driver/sortbench" and "sortbench.exe" both give "sortbench".
std::string ProgramName(std::string_view path);

}  // namespace platform
