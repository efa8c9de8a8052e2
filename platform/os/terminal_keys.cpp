#include "platform/os/terminal_keys.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/controls.hpp"
#include "platform/key_bytes.hpp"
#include "platform/keyboard.hpp"
#include "platform/os/ending_signals.hpp"
#include "platform/os/temporary_files.hpp"
#include "platform/pause.hpp"

namespace platform {
namespace {

// What the signal handlers need; written only while none of them is
// installed.
termios g_saved_mode{};  // as the terminal was found
termios g_key_mode{};    // one unseen byte at a time
// The wake-up pipe of the key reader, which SIGCONT's handler writes to, and
// what it says: the process has gone on after a stop, and the reader is to
// apply the key mode again if the process is in the foreground.
// Lock-free atomics, as a handler may use them, and as the threads share them.
std::atomic<int> g_wake_fd{-1};
std::atomic<bool> g_continued{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// What the handlers and the key reader may do with the terminal: while the
// keys are taken, put the terminal back at a stop and the key mode again when
// the process goes on in the foreground; while they are given back, only put
// the terminal back. Only the key reader applies the key mode (but at the
// start): a handler on another thread could apply it just after the reader
// put the terminal back for a stop.
enum TerminalUse { TERMINAL_UNTOUCHED, TAKING_KEYS, GIVING_BACK };
std::atomic<TerminalUse> g_terminal{TERMINAL_UNTOUCHED};
static_assert(std::atomic<TerminalUse>::is_always_lock_free);

// The signals from the terminal's job control that stop the process: the
// terminal is put back for the shell while it is stopped, and the key mode
// applied again when it goes on. Ctrl-Z's SIGTSTP is the key reader's own
// (see TerminalStopsHeld).
constexpr int STOPPING_SIGNALS[] = {SIGTTIN, SIGTTOU};

// Only the terminal's foreground process group may set its mode, and only
// the process's controlling terminal says who that is. On another terminal
// (the process was started with setsid on its shell's), or on one that hung
// up, the process owns nothing.
bool MayChangeMode() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

bool SameMode(const termios& a, const termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag ||
      a.c_lflag != b.c_lflag) {
    return false;
  }
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return true;
}

// The three below are async-signal-safe. Their callers block SIGTTOU (a
// handler's mask does, and the key reader takes no signals), so that a move
// to the background just after the check cannot stop the process in the
// middle of the change. ApplyKeyMode runs on the key reader's thread, and
// once when the keys are taken.
void ApplyKeyMode() {
  const int saved_errno = errno;
  if (g_terminal == TAKING_KEYS && MayChangeMode()) tcsetattr(STDIN_FILENO, TCSANOW, &g_key_mode);
  errno = saved_errno;
}

// Only a terminal still in the key mode is put back. Another program that
// shares the terminal and changed its mode since (a pager that reads this
// one's output) keeps its own, which the mode saved before it came would
// otherwise overwrite.
void PutBackFoundMode() {
  const int saved_errno = errno;
  termios now{};
  if (g_terminal != TERMINAL_UNTOUCHED && MayChangeMode() && tcgetattr(STDIN_FILENO, &now) == 0 &&
      SameMode(now, g_key_mode)) {
    tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
  }
  errno = saved_errno;
}

void WakeReader() {
  const int saved_errno = errno;
  const int fd = g_wake_fd;
  const char wake = 0;
  // The pipe does not block: when it is full, the reader has been woken.
  if (fd >= 0 && write(fd, &wake, 1) < 0) {
  }
  errno = saved_errno;
}

template <typename Change>
void WithSigttouBlocked(Change change) {
  sigset_t blocked;
  sigset_t previous;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  change();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

extern "C" void RestoreTerminalAndDie(int signal_number) {
  PutBackFoundMode();
  RemoveTemporaryFilesNow();  // an export being written when the signal came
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
  PutBackFoundMode();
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
  g_continued.store(true);
  WakeReader();
  errno = saved_errno;
}

// Also after a stop that no handler saw (SIGSTOP), the shell may have put
// its own mode in place: the key reader applies the key mode again, or, in
// the background, watches for the return to the foreground.
extern "C" void SayContinued(int /*signal_number*/) {
  g_continued.store(true);
  WakeReader();
}

// One installed handler and what it replaced.
struct Replaced {
  int signal_number;
  struct sigaction previous;
};

// Each signal taken over is put back at the end as it was found.
void Install(int signal_number, const struct sigaction& action, std::vector<Replaced>& replaced) {
  struct sigaction previous {};
  if (InstallUnlessTaken(signal_number, action, previous)) {
    replaced.push_back({signal_number, previous});
  }
}

std::vector<Replaced> InstallHandlers() {
  std::vector<Replaced> replaced;
  struct sigaction ending {};
  ending.sa_handler = RestoreTerminalAndDie;
  ending.sa_flags = static_cast<int>(SA_RESETHAND);
  sigfillset(&ending.sa_mask);
  // The terminal is put back first, and then the signal ends the process as
  // it would have without us.
  const sigset_t ending_signals = EndingSignals();
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (sigismember(&ending_signals, signal_number) == 1) Install(signal_number, ending, replaced);
  }
  const struct sigaction stopping = StopAction();
  for (const int signal_number : STOPPING_SIGNALS) {
    Install(signal_number, stopping, replaced);
  }
  struct sigaction continuing {};
  continuing.sa_handler = SayContinued;
  continuing.sa_flags = SA_RESTART;
  sigfillset(&continuing.sa_mask);
  Install(SIGCONT, continuing, replaced);
  return replaced;
}

void PutBack(const std::vector<Replaced>& replaced) {
  for (const Replaced& r : replaced) sigaction(r.signal_number, &r.previous, nullptr);
}

// How often the reader looks whether the process is back in the foreground
// while it is in the background: a shell's `fg` of a job that is running
// hands it the terminal without a signal.
constexpr int BACKGROUND_RECHECK_MS = 100;

sigset_t OnlyTheTerminalStop() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  return stop;
}

bool TerminalStopAtItsDefault() {
  struct sigaction current {};
  return sigaction(SIGTSTP, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_DFL;
}

// Ctrl-Z's SIGTSTP waits, pending, until the reader has seen it, put the
// terminal back and let it through; the process then stops as the signal
// stops it. A handler that stopped the process itself would stop it again
// after a SIGCONT that came meanwhile (another thread takes that), and so
// for good; kept pending, the stop is cancelled by such a SIGCONT.
int WatchTheTerminalStop() {
  sigset_t held;
  const sigset_t stop = OnlyTheTerminalStop();
  if (!TerminalStopAtItsDefault() || pthread_sigmask(SIG_BLOCK, nullptr, &held) != 0 ||
      sigismember(&held, SIGTSTP) != 1) {
    return -1;  // not held back: Ctrl-Z stops the process at once
  }
  return signalfd(-1, &stop, SFD_NONBLOCK | SFD_CLOEXEC);
}

class ConsoleKeys final : public TerminalKeys {
 public:
  ConsoleKeys(int wake_read, int wake_write)
      : wake_read_(wake_read), wake_write_(wake_write), stop_watch_(WatchTheTerminalStop()) {}

  // The caller has set the two modes. Throws std::system_error, with every
  // handler put back, when the reader's thread cannot be started.
  void Start() {
    g_wake_fd = wake_write_;
    replaced_ = InstallHandlers();
    g_terminal = TAKING_KEYS;
    SetLookingListener(WakeReader);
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
      SetLookingListener(nullptr);
      g_terminal = TERMINAL_UNTOUCHED;
      PutBack(replaced_);
      g_wake_fd = -1;
      throw;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    WithSigttouBlocked(ApplyKeyMode);
  }

  ~ConsoleKeys() override {
    if (reader_.joinable()) {
      // From here on nothing applies the key mode again.
      g_terminal = GIVING_BACK;
      stopping_.store(true);
      WakeReader();
      reader_.join();
      SetLookingListener(nullptr);
      WithSigttouBlocked(PutBackFoundMode);
      PutBack(replaced_);
      g_terminal = TERMINAL_UNTOUCHED;
      g_wake_fd = -1;
    }
    close(wake_read_);
    close(wake_write_);
    if (stop_watch_ >= 0) close(stop_watch_);
  }

  ConsoleKeys(const ConsoleKeys&) = delete;
  ConsoleKeys& operator=(const ConsoleKeys&) = delete;

 private:
  // A key is read only while a wait looks for one and none is pending: the
  // rest of what was typed stays in the terminal, for the next wait or, after
  // the last one, for the shell.
  void Read() {
    bool foreground = true;  // Start() took the keys as the terminal's owner
    for (;;) {
      if (stopping_.load()) return;
      const bool continued = g_continued.exchange(false);
      const bool owner = MayChangeMode();
      // Back in the foreground, also with no SIGCONT: a shell's `fg` of a job
      // that runs in the background only hands it the terminal.
      if (owner && (continued || !foreground)) ApplyKeyMode();
      foreground = owner;
      // Under the controls every key counts at once, in the short pauses
      // too: the reader takes all that is typed.
      const bool controls = ControlsEnabled();
      const bool take = owner && (controls || (LookingForKeys() && !KeyPressed()));
      pollfd watched[3] = {{STDIN_FILENO, static_cast<short>(take ? POLLIN : 0), 0},
                           {wake_read_, POLLIN, 0},
                           {stop_watch_, POLLIN, 0}};
      const int timeout_ms = keys_.Pending() ? KeyBytes::ESCAPE_WAIT_MS
                             : owner         ? -1
                                             : BACKGROUND_RECHECK_MS;
      const int ready = poll(watched, stop_watch_ >= 0 ? 3 : 2, timeout_ms);
      if (ready < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return KeyboardGone();
      }
      if (ready == 0 && keys_.Pending()) {
        if (const std::optional<ControlKey> key = keys_.Timeout()) PressControlKey(*key);
        continue;
      }
      if (watched[1].revents != 0) DrainWakes();
      if (watched[2].revents != 0) TakeTheStop();
      // A terminal that hung up is a keyboard that is gone, whether or not a
      // wait looks for a key just now.
      if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return KeyboardGone();
      if ((watched[0].revents & POLLIN) == 0) continue;
      char byte = 0;
      const ssize_t count = read(STDIN_FILENO, &byte, 1);
      if (count == 1) {
        if (!controls) {
          PressKey();
        } else if (const std::optional<ControlKey> key = keys_.Feed(static_cast<unsigned char>(byte))) {
          PressControlKey(*key);
        }
        continue;
      }
      if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      // Moved to the background just now: the keys are the shell's.
      if (count < 0 && errno == EIO && !MayChangeMode()) continue;
      return KeyboardGone();  // end of file, or a read that failed
    }
  }

  // The terminal goes back to the shell's mode, and the pending SIGTSTP is
  // let through to this thread, which it stops with the whole process, unless
  // a SIGCONT came first. Either way the process goes on from here.
  static void TakeTheStop() {
    PutBackFoundMode();
    const sigset_t stop = OnlyTheTerminalStop();
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    g_continued.store(true);
  }

  void DrainWakes() const {
    char wakes[64];
    while (read(wake_read_, wakes, sizeof wakes) > 0) {
    }
  }

  static void KeyboardGone() { SetNoKeyboard(true); }

  int wake_read_;
  int wake_write_;
  int stop_watch_;  // readable while Ctrl-Z's SIGTSTP is pending; -1 when not held back
  std::atomic<bool> stopping_{false};
  KeyBytes keys_;  // the reader's thread
  std::vector<Replaced> replaced_;
  std::thread reader_;
};

// The results and the closing word go to standard output: keys are taken
// only from a terminal that shows them. A run whose output goes to a pipe or
// a file (a pager, `watch`, a log) leaves the terminal to whoever reads it.
bool OutputOnTheSameTerminal() {
  struct stat input {};
  struct stat output {};
  return isatty(STDOUT_FILENO) != 0 && fstat(STDIN_FILENO, &input) == 0 &&
         fstat(STDOUT_FILENO, &output) == 0 && input.st_rdev == output.st_rdev;
}

}  // namespace

TerminalStopsHeld::TerminalStopsHeld() {
  if (!TerminalStopAtItsDefault()) return;
  const sigset_t stop = OnlyTheTerminalStop();
  sigset_t previous;
  if (pthread_sigmask(SIG_BLOCK, &stop, &previous) == 0) held_ = sigismember(&previous, SIGTSTP) == 0;
}

TerminalStopsHeld::~TerminalStopsHeld() {
  if (held_) LetTerminalStopsThrough();
}

void LetTerminalStopsThrough() {
  const sigset_t stop = OnlyTheTerminalStop();
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
}

std::unique_ptr<TerminalKeys> TerminalKeys::Start() {
  if (isatty(STDIN_FILENO) == 0 || !OutputOnTheSameTerminal()) return nullptr;
  // Started in the background, or on a terminal that is not the process's
  // own: the terminal belongs to a shell, and this run has no keyboard.
  if (!MayChangeMode()) return nullptr;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return nullptr;
  int wake_pipe[2];
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;

  termios keys = saved;
  // Bytes arrive one by one and unseen; Ctrl-C and Ctrl-Z still work, and
  // output processing stays on so that the echoed lines keep their line ends.
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  g_saved_mode = saved;
  g_key_mode = keys;
  auto console = std::make_unique<ConsoleKeys>(wake_pipe[0], wake_pipe[1]);
  try {
    console->Start();
  } catch (const std::system_error&) {
    return nullptr;  // no thread to read keys with: no keyboard
  }
  return console;
}

}  // namespace platform
