#include "record/output_file.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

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

}  // namespace

TemporaryOutput::TemporaryOutput(const std::string& output) try : file_(output) {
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
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void SetEncoderProcess(pid_t pid) { g_encoder.store(pid); }

void SetProgressLineOpen(bool open) { g_progress_line_open.store(open); }

}  // namespace record
