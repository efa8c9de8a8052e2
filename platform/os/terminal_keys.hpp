#pragma once
// Keys from the console when there is no window: standard input is put into
// non-canonical, no-echo mode and a byte typed presses the key marker. A byte
// is read only while a wait looks for a key (see LookForKeys), so what is
// typed after the key that ends a wait stays in the terminal. The mode is the
// terminal's own again while the process is stopped, in the background or
// ended by a signal, and the key mode comes back when the process is in the
// foreground again, continued or handed the terminal by the shell's `fg`.
// The terminal is put back only while it is still in the key mode. Ctrl-Z
// is taken by the reader when the process holds it back (TerminalStopsHeld).
#include <memory>

namespace platform {

class TerminalKeys {
 public:
  // nullptr, and the terminal untouched, when standard input is not a
  // terminal, when standard output does not go to that same terminal, when
  // it is not the process's controlling terminal (started with setsid on its
  // shell's), when the process is not in the terminal's foreground process
  // group (started in the background), or when no pipe or thread is to be
  // had. A terminal that
  // hangs up later takes the keyboard with it (SetNoKeyboard).
  static std::unique_ptr<TerminalKeys> Start();

  // Stops reading and puts the terminal back as it was.
  virtual ~TerminalKeys() = default;
};

// Ctrl-Z's SIGTSTP is left to the key reader, which puts the terminal back
// before it lets the stop through: every other thread keeps it blocked. An
// object of this class blocks it on the thread that makes it, the process's
// first, before that starts others, which inherit it; and unblocks it again
// when it goes. A thread that is to take Ctrl-Z as usual (the window's, or
// the program's when there is no keyboard) lets it through itself. Nothing
// happens while SIGTSTP is ignored or handled by someone else.
class TerminalStopsHeld {
 public:
  TerminalStopsHeld();
  ~TerminalStopsHeld();
  TerminalStopsHeld(const TerminalStopsHeld&) = delete;
  TerminalStopsHeld& operator=(const TerminalStopsHeld&) = delete;

 private:
  bool held_ = false;
};

// On the calling thread.
void LetTerminalStopsThrough();

}  // namespace platform
