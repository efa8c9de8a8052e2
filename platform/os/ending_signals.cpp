/*
 * Builds the set of process-ending signals that a spawned child resets to their defaults. Installs
 * a handler only over a default disposition.
 */
#include "platform/os/ending_signals.hpp"

#include <initializer_list>

namespace platform {

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number :
       {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV,
        SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
        SIGIO, SIGPWR, SIGSYS}) {
    sigaddset(&set, signal_number);
  }
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    sigaddset(&set, signal_number);
  }
  return set;
}

bool InstallUnlessTaken(int signal_number, const struct sigaction& action,
                        struct sigaction& previous) {
  if (sigaction(signal_number, nullptr, &previous) != 0) return false;
  // A handler set with SA_SIGINFO lives in sa_sigaction, so the flag is tested first; SIG_IGN also
  // fails the test and stays.
  if ((previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL) return false;
  return sigaction(signal_number, &action, nullptr) == 0;
}

}  // namespace platform
