#include "platform/terminal_keys.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>
#include <thread>

#include "platform/keyboard.hpp"

namespace platform {
namespace {

// What the signal handler needs to put the terminal back; written only while
// no handler is installed.
termios g_saved_mode{};
volatile std::sig_atomic_t g_mode_saved = 0;

constexpr int RESTORING_SIGNALS[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};

extern "C" void RestoreTerminalAndDie(int signal_number) {
  if (g_mode_saved != 0) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
  // The handler was installed to run once: the signal now ends the process
  // with its default action, as it would have without us.
  std::raise(signal_number);
}

class ConsoleKeys final : public TerminalKeys {
 public:
  ConsoleKeys(const termios& saved, int stop_read, int stop_write)
      : stop_read_(stop_read), stop_write_(stop_write) {
    g_saved_mode = saved;
    g_mode_saved = 1;
    struct sigaction action {};
    action.sa_handler = RestoreTerminalAndDie;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(RESTORING_SIGNALS); ++i) {
      sigaction(RESTORING_SIGNALS[i], &action, &previous_[i]);
    }
    reader_ = std::thread([this] { Read(); });
  }

  ~ConsoleKeys() override {
    const char stop = 0;
    while (write(stop_write_, &stop, 1) < 0 && errno == EINTR) {
    }
    reader_.join();
    close(stop_read_);
    close(stop_write_);
    tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
    for (std::size_t i = 0; i < std::size(RESTORING_SIGNALS); ++i) {
      sigaction(RESTORING_SIGNALS[i], &previous_[i], nullptr);
    }
    g_mode_saved = 0;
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
      if (count <= 0) return;  // the terminal is gone: no more keys
      for (ssize_t i = 0; i < count; ++i) PressKey();
    }
  }

  int stop_read_;
  int stop_write_;
  struct sigaction previous_[std::size(RESTORING_SIGNALS)] {};
  std::thread reader_;
};

}  // namespace

std::unique_ptr<TerminalKeys> TerminalKeys::Start() {
  if (isatty(STDIN_FILENO) == 0) return nullptr;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return nullptr;
  int stop_pipe[2];
  if (pipe(stop_pipe) != 0) return nullptr;

  termios keys = saved;
  // Bytes arrive one by one and unseen; Ctrl-C still interrupts, and output
  // processing stays on so that the echoed lines keep their line ends.
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  auto console = std::make_unique<ConsoleKeys>(saved, stop_pipe[0], stop_pipe[1]);
  tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  return console;
}

}  // namespace platform
