#include "record/output_file.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/os/ending_signals.hpp"
#include "record/encoder.hpp"

namespace record {
namespace {

// What the signal handler needs, in a form it may read at any moment.
constexpr std::size_t MAX_PATH_BYTES = 4096;
char g_cleanup_path[MAX_PATH_BYTES];
std::atomic<bool> g_cleanup_armed{false};
std::atomic<pid_t> g_encoder{-1};
std::atomic<bool> g_progress_line_open{false};
// As many as the system follows itself.
constexpr int MOST_LINKS = 40;

extern "C" void EndOnSignal(int signal_number) {
  const pid_t encoder = g_encoder.load();
  if (encoder > 0) {
    kill(-encoder, SIGKILL);
    waitpid(encoder, nullptr, 0);
  }
  if (g_cleanup_armed.load()) unlink(g_cleanup_path);
  if (g_progress_line_open.load()) {
    const ssize_t ignored = write(STDERR_FILENO, "\n", 1);
    static_cast<void>(ignored);
  }
  std::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The file that output names, through its links: the video replaces that
// file, and the links stay. Anything there but a regular file is refused:
// a video only goes to a file, and a reader of a pipe would wait forever.
std::string FileToWrite(const std::string& output) {
  std::string path = output;
  for (int links = 0;; ++links) {
    struct stat about {};
    // A missing file is made; a folder that cannot be read is told by the
    // temporary file's making.
    if (lstat(path.c_str(), &about) != 0) return path;
    if (S_ISDIR(about.st_mode)) {
      throw RecordingFailed("cannot write " + output + ": it is a folder");
    }
    if (S_ISREG(about.st_mode)) return path;
    if (!S_ISLNK(about.st_mode)) {
      throw RecordingFailed("cannot write " + output + ": it is " + KindOf(about.st_mode) +
                            ", and a video goes only to a regular file");
    }
    if (links == MOST_LINKS) {
      throw RecordingFailed("cannot write " + output + ": " + std::strerror(ELOOP));
    }
    std::vector<char> target(static_cast<std::size_t>(about.st_size) + 2);
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
      throw RecordingFailed("cannot write " + output + ": cannot read the link " + path);
    }
    const std::string to(target.data(), static_cast<std::size_t>(length));
    path = to.front() == '/' ? to : FolderOf(path) + "/" + to;
  }
}

}  // namespace

TemporaryOutput::TemporaryOutput(const std::string& output) try : file_(FileToWrite(output)) {
  if (file_.Path().size() >= MAX_PATH_BYTES) {
    throw RecordingFailed("cannot write " + output + ": the name is too long");
  }
  std::memcpy(g_cleanup_path, file_.Path().c_str(), file_.Path().size() + 1);
  g_cleanup_armed.store(true);
} catch (const platform::OutputFailed& failure) {
  throw RecordingFailed(failure.what());
}

TemporaryOutput::~TemporaryOutput() {
  if (!committed_) g_cleanup_armed.store(false);
}

void TemporaryOutput::Commit() {
  try {
    file_.Commit();
  } catch (const platform::OutputFailed& failure) {
    throw RecordingFailed(failure.what());
  }
  g_cleanup_armed.store(false);
  committed_ = true;
}

void InstallSignalHandling() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = EndOnSignal;
  sigfillset(&action.sa_mask);  // one cleanup, not a second over it
  const sigset_t ending = platform::EndingSignals();
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (sigismember(&ending, signal_number) != 1) continue;
    if (signal_number == SIGPIPE || signal_number == SIGXFSZ) continue;  // ignored above
    struct sigaction before {};
    platform::InstallUnlessTaken(signal_number, action, before);
  }
}

void SetEncoderProcess(pid_t pid) { g_encoder.store(pid); }

void SetProgressLineOpen(bool open) { g_progress_line_open.store(open); }

}  // namespace record
