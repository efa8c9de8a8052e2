#include "platform/terminal_keys.hpp"

#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/keyboard.hpp"

namespace platform {
namespace {

// What the signal handlers need; written only while none of them is
// installed.
termios g_saved_mode{};  // as the terminal was found
termios g_key_mode{};    // one unseen byte at a time
volatile std::sig_atomic_t g_keys_wanted = 0;

// Every signal whose default action ends the process: the terminal is put
// back first, and then the signal ends it as it would have without us.
constexpr int ENDING_SIGNALS[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                  SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                                  SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                  SIGPROF, SIGIO,   SIGPWR,    SIGSYS};
// The signals that stop the process: the terminal is put back for the shell
// while it is stopped, and the key mode applied again when it goes on.
constexpr int STOPPING_SIGNALS[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Only the terminal's foreground process group may set its mode; a terminal
// that is not this process's controlling terminal has no such owner.
bool MayChangeMode() {
  const pid_t owner = tcgetpgrp(STDIN_FILENO);
  return owner == getpgrp() || (owner < 0 && errno == ENOTTY);
}

// Async-signal-safe. The caller blocks SIGTTOU (a handler's mask does), so
// that a move to the background just after the check cannot stop the process
// in the middle of the change.
void SetModeIfOwner(const termios& mode) {
  const int saved_errno = errno;
  if (MayChangeMode()) tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  errno = saved_errno;
}

void SetModeFromProgram(const termios& mode) {
  sigset_t blocked;
  sigset_t previous;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  SetModeIfOwner(mode);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

extern "C" void RestoreTerminalAndDie(int signal_number) {
  if (g_keys_wanted != 0) SetModeIfOwner(g_saved_mode);
  // Installed to run once: still blocked here, the signal is taken with its
  // default action as soon as this returns.
  std::raise(signal_number);
}

extern "C" void RestoreTerminalAndStop(int signal_number);

struct sigaction StopAction() {
  struct sigaction action {};
  action.sa_handler = RestoreTerminalAndStop;
  action.sa_flags = SA_RESTART;
  sigfillset(&action.sa_mask);
  return action;
}

extern "C" void RestoreTerminalAndStop(int signal_number) {
  const int saved_errno = errno;
  if (g_keys_wanted != 0) SetModeIfOwner(g_saved_mode);
  // Stop the way the signal itself would have stopped the process, so that
  // the shell reports it as usual.
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(signal_number, &stop, nullptr);
  sigset_t only;
  sigset_t previous;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &only, &previous);
  std::raise(signal_number);
  // Continued.
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  const struct sigaction again = StopAction();
  sigaction(signal_number, &again, nullptr);
  if (g_keys_wanted != 0) SetModeIfOwner(g_key_mode);
  errno = saved_errno;
}

// Also after a stop that no handler saw (SIGSTOP), the shell may have put
// its own mode in place; and after `fg` of a job that ran in the background.
extern "C" void ApplyKeyModeAgain(int /*signal_number*/) {
  if (g_keys_wanted != 0) SetModeIfOwner(g_key_mode);
}

// One installed handler and what it replaced.
struct Replaced {
  int signal_number;
  struct sigaction previous;
};

// Signals that were ignored at start (nohup, a shell's background job) stay
// ignored, and a handler that someone else installed stays theirs.
void InstallUnlessTaken(int signal_number, const struct sigaction& action,
                        std::vector<Replaced>& replaced) {
  struct sigaction current {};
  if (sigaction(signal_number, nullptr, &current) != 0) return;
  if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
  if (sigaction(signal_number, &action, nullptr) == 0) replaced.push_back({signal_number, current});
}

std::vector<Replaced> InstallHandlers() {
  std::vector<Replaced> replaced;
  struct sigaction ending {};
  ending.sa_handler = RestoreTerminalAndDie;
  ending.sa_flags = static_cast<int>(SA_RESETHAND);
  sigfillset(&ending.sa_mask);
  for (const int signal_number : ENDING_SIGNALS) InstallUnlessTaken(signal_number, ending, replaced);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    InstallUnlessTaken(signal_number, ending, replaced);
  }
  const struct sigaction stopping = StopAction();
  for (const int signal_number : STOPPING_SIGNALS) {
    InstallUnlessTaken(signal_number, stopping, replaced);
  }
  struct sigaction continuing {};
  continuing.sa_handler = ApplyKeyModeAgain;
  continuing.sa_flags = SA_RESTART;
  sigfillset(&continuing.sa_mask);
  InstallUnlessTaken(SIGCONT, continuing, replaced);
  return replaced;
}

void PutBack(const std::vector<Replaced>& replaced) {
  for (const Replaced& r : replaced) sigaction(r.signal_number, &r.previous, nullptr);
}

// How long the reader waits before it looks again while the process is in
// the background, where it may not read the terminal.
constexpr int BACKGROUND_RECHECK_MS = 100;

class ConsoleKeys final : public TerminalKeys {
 public:
  ConsoleKeys(int stop_read, int stop_write) : stop_read_(stop_read), stop_write_(stop_write) {}

  // The caller has set the two modes. Throws std::system_error, with every
  // handler put back, when the reader's thread cannot be started.
  void Start() {
    replaced_ = InstallHandlers();
    g_keys_wanted = 1;
    // The reader takes no signals: a read of the terminal from the background
    // then fails with EIO instead of stopping the whole process.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    try {
      reader_ = std::thread([this] { Read(); });
    } catch (const std::system_error&) {
      pthread_sigmask(SIG_SETMASK, &previous, nullptr);
      g_keys_wanted = 0;
      PutBack(replaced_);
      throw;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    SetModeFromProgram(g_key_mode);
  }

  ~ConsoleKeys() override {
    if (reader_.joinable()) {
      const char stop = 0;
      while (write(stop_write_, &stop, 1) < 0 && errno == EINTR) {
      }
      reader_.join();
      g_keys_wanted = 0;
      SetModeFromProgram(g_saved_mode);
      PutBack(replaced_);
    }
    close(stop_read_);
    close(stop_write_);
  }

  ConsoleKeys(const ConsoleKeys&) = delete;
  ConsoleKeys& operator=(const ConsoleKeys&) = delete;

 private:
  void Read() {
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {stop_read_, POLLIN, 0}};
    for (;;) {
      if (poll(watched, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (watched[1].revents != 0) return;
      if (watched[0].revents == 0) continue;
      char bytes[64];
      const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
      if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (count < 0 && errno == EIO && !MayChangeMode()) {
        // In the background: the keys are the shell's until the job comes back.
        if (poll(&watched[1], 1, BACKGROUND_RECHECK_MS) != 0) return;
        continue;
      }
      if (count <= 0) return;  // the terminal is gone: no more keys
      for (ssize_t i = 0; i < count; ++i) PressKey();
    }
  }

  int stop_read_;
  int stop_write_;
  std::vector<Replaced> replaced_;
  std::thread reader_;
};

}  // namespace

std::unique_ptr<TerminalKeys> TerminalKeys::Start() {
  if (isatty(STDIN_FILENO) == 0) return nullptr;
  // Started in the background: the terminal belongs to the shell, and this
  // run has no keyboard.
  if (!MayChangeMode()) return nullptr;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return nullptr;
  int stop_pipe[2];
  if (pipe(stop_pipe) != 0) return nullptr;

  termios keys = saved;
  // Bytes arrive one by one and unseen; Ctrl-C and Ctrl-Z still work, and
  // output processing stays on so that the echoed lines keep their line ends.
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  g_saved_mode = saved;
  g_key_mode = keys;
  auto console = std::make_unique<ConsoleKeys>(stop_pipe[0], stop_pipe[1]);
  try {
    console->Start();
  } catch (const std::system_error&) {
    return nullptr;  // no thread to read keys with: no keyboard
  }
  return console;
}

}  // namespace platform
