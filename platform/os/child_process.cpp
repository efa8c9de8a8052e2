#include "platform/os/child_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/os/ending_signals.hpp"

extern char** environ;

namespace platform {
namespace {

constexpr auto POLL_INTERVAL = std::chrono::milliseconds(10);
constexpr int STOP_SIGNALS[] = {SIGHUP, SIGINT, SIGTERM};
constexpr const char* MEMORY_FOLDER = "/dev/shm";

volatile std::sig_atomic_t g_stop_signal = 0;

void NoteStop(int signal_number) { g_stop_signal = signal_number; }

// The stop signals are noted, not obeyed, while a child runs, so that the
// child and the temporary files can go first; they are put back after.
class StopSignalsNoted {
 public:
  StopSignalsNoted() {
    g_stop_signal = 0;
    struct sigaction action {};
    action.sa_handler = NoteStop;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(STOP_SIGNALS); ++i) {
      installed_[i] = InstallUnlessTaken(STOP_SIGNALS[i], action, previous_[i]);
    }
  }
  ~StopSignalsNoted() {
    for (std::size_t i = 0; i < std::size(STOP_SIGNALS); ++i) {
      if (installed_[i]) sigaction(STOP_SIGNALS[i], &previous_[i], nullptr);
    }
  }
  StopSignalsNoted(const StopSignalsNoted&) = delete;
  StopSignalsNoted& operator=(const StopSignalsNoted&) = delete;

 private:
  bool installed_[std::size(STOP_SIGNALS)] = {};
  struct sigaction previous_[std::size(STOP_SIGNALS)] = {};
};

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> environment = extra;
  for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& own : extra)
      replaced = replaced || own.substr(0, own.find('=')) == name;
    if (!replaced) environment.push_back(entry);
  }
  return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The child leads its own process group, so that a wrapper script's own
// children go with it.
void KillGroup(pid_t pid) {
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
}

int Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

PrivateFolder::PrivateFolder() {
  // Without a folder of the user's choice, one in memory where the system
  // has it: a child's export is synced to its disk, and a busy disk would
  // add its wait to every round.
  const char* tmpdir = std::getenv("TMPDIR");
  std::string pattern = tmpdir != nullptr && *tmpdir == '/' ? std::string(tmpdir)
                        : access(MEMORY_FOLDER, W_OK | X_OK) == 0 ? MEMORY_FOLDER
                                                                  : "/tmp";
  pattern += "/sortbench-XXXXXX";
  // mkdtemp makes the folder with mode 0700, under a name no one else chose.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw ChildFailed("cannot make a temporary folder in " + pattern.substr(0, pattern.rfind('/')) +
                      ": " + std::strerror(errno));
  }
  path_ = pattern;
}

PrivateFolder::~PrivateFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ChildEnding RunChild(const std::vector<std::string>& argv,
                     const std::vector<std::string>& extra_environment,
                     const std::string& output_path, const std::string& error_path,
                     double deadline_s) {
  ChildEnding ending;
  std::vector<std::string> arguments = argv;
  std::vector<std::string> environment = ChildEnvironment(extra_environment);
  std::vector<char*> argument_pointers = Pointers(arguments);
  std::vector<char*> environment_pointers = Pointers(environment);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_path.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_path.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL, 0600);
  posix_spawnattr_setpgroup(&attributes, 0);
  // The child starts with the signals at their defaults, whatever this
  // program does with them meanwhile.
  sigset_t defaults = EndingSignals();
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  const StopSignalsNoted noted;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argument_pointers[0], &actions, &attributes,
                                   argument_pointers.data(), environment_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    ending.code = spawned;
    return ending;
  }
  const auto deadline = start + std::chrono::duration<double>(deadline_s);
  for (;;) {
    // WNOWAIT leaves the ended child unreaped, so that its process group's
    // number cannot go to another process before the group is killed.
    siginfo_t info{};
    const int waited = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (waited == 0 && info.si_pid == pid) break;
    if (waited != 0 && errno != EINTR) break;
    const bool late = std::chrono::steady_clock::now() >= deadline;
    if (late || g_stop_signal != 0) {
      KillGroup(pid);
      Reap(pid);
      ending.how = late ? ChildEnding::How::TIMED_OUT : ChildEnding::How::INTERRUPTED;
      ending.code = late ? 0 : static_cast<int>(g_stop_signal);
      ending.seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      return ending;
    }
    std::this_thread::sleep_for(POLL_INTERVAL);
  }
  ending.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Whatever the child left running in its group goes with it.
  kill(-pid, SIGKILL);
  const int status = Reap(pid);
  if (WIFEXITED(status)) {
    ending.how = ChildEnding::How::EXITED;
    ending.code = WEXITSTATUS(status);
  } else {
    ending.how = ChildEnding::How::SIGNALLED;
    ending.code = WTERMSIG(status);
  }
  if (g_stop_signal != 0) {
    ending.how = ChildEnding::How::INTERRUPTED;
    ending.code = static_cast<int>(g_stop_signal);
  }
  return ending;
}

void EndBySignal(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal_number);
  std::_Exit(128 + signal_number);
}

}  // namespace platform
