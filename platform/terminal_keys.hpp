#pragma once
// Keys from the console when there is no window: standard input is put into
// non-canonical, no-echo mode and every byte typed presses the key marker.
// The mode is the terminal's own again while the process is stopped, in the
// background or ended by a signal, and the key mode comes back when the
// process is continued in the foreground.
#include <memory>

namespace platform {

class TerminalKeys {
 public:
  // nullptr, and the terminal untouched, when standard input is not a
  // terminal, when the process is not in the terminal's foreground process
  // group (started in the background), or when no pipe or thread is to be had.
  static std::unique_ptr<TerminalKeys> Start();

  // Stops reading and puts the terminal back as it was.
  virtual ~TerminalKeys() = default;
};

}  // namespace platform
