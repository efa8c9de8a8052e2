#pragma once
// The signals that end a process, and the rule by which a program takes them
// over: both programs clean up after themselves on each of them (the
// terminal put back, a partial video removed) before the signal ends them as
// it would have.
#include <csignal>

namespace platform {

// Every signal whose default action ends the process: hang-up, Ctrl-C,
// Ctrl-\, TERM, the faults, the alarms, the user signals, a broken pipe, a
// file too large, and the real-time signals.
sigset_t EndingSignals();

// Installs action for signal_number only where the signal still has its
// default action: one ignored at start (nohup, a shell's background job)
// stays ignored, and a handler that someone else installed (the
// sanitizers') stays theirs. Returns whether it was installed, with what it
// replaced in previous.
bool InstallUnlessTaken(int signal_number, const struct sigaction& action,
                        struct sigaction& previous);

}  // namespace platform
