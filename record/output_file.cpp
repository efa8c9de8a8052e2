#include "record/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "record/encoder.hpp"

namespace record {
namespace {

// What the signal handler needs, in a form it may read at any moment.
constexpr std::size_t MAX_PATH_BYTES = 4096;
char g_cleanup_path[MAX_PATH_BYTES];
std::atomic<bool> g_cleanup_armed{false};
std::atomic<pid_t> g_encoder{-1};
std::atomic<bool> g_progress_line_open{false};

extern "C" void EndOnSignal(int signal_number) {
  const pid_t encoder = g_encoder.load();
  if (encoder > 0) {
    kill(encoder, SIGKILL);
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

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TemporaryOutput::TemporaryOutput(const std::string& output) : output_(output) {
  struct stat about {};
  if (stat(output.c_str(), &about) == 0 && S_ISDIR(about.st_mode)) {
    throw RecordingFailed("cannot write " + output + ": it is a folder");
  }
  const std::string folder = FolderOf(output);
  // Hidden, and named after OUTPUT, so that it is plain whose it is.
  std::string pattern = folder + "/." + NameOf(output) + ".XXXXXX";
  if (pattern.size() >= MAX_PATH_BYTES) {
    throw RecordingFailed("cannot write " + output + ": the name is too long");
  }
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    throw RecordingFailed("cannot write in the folder " + folder + " of " + output + ": " +
                          std::strerror(error));
  }
  close(fd);
  path_ = name.data();
  std::memcpy(g_cleanup_path, path_.c_str(), path_.size() + 1);
  g_cleanup_armed.store(true);
}

TemporaryOutput::~TemporaryOutput() {
  if (committed_) return;
  g_cleanup_armed.store(false);
  unlink(path_.c_str());
}

void TemporaryOutput::Commit() {
  // A new file from mkostemp is readable by its owner alone; OUTPUT gets
  // what a file made the usual way would.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(path_.c_str(), 0666 & ~mask);
  if (rename(path_.c_str(), output_.c_str()) != 0) {
    throw RecordingFailed("cannot write " + output_ + ": " + std::strerror(errno));
  }
  g_cleanup_armed.store(false);
  committed_ = true;
}

void InstallSignalHandling() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = EndOnSignal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void SetEncoderProcess(pid_t pid) { g_encoder.store(pid); }

void SetProgressLineOpen(bool open) { g_progress_line_open.store(open); }

}  // namespace record
