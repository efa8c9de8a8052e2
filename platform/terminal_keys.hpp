#pragma once
// Keys from the console when there is no window: standard input is put into
// non-canonical, no-echo mode and every byte typed presses the key marker.
#include <memory>

namespace platform {

class TerminalKeys {
 public:
  // nullptr when standard input is not a terminal.
  static std::unique_ptr<TerminalKeys> Start();

  // Stops reading and puts the terminal back as it was.
  virtual ~TerminalKeys() = default;
};

}  // namespace platform
