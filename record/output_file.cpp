#include "record/output_file.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include "platform/os/ending_signals.hpp"
#include "platform/os/output_path.hpp"
#include "platform/os/temporary_files.hpp"
#include "record/encoder.hpp"

namespace record {
namespace {

// What the signal handler needs, in a form it may read at any moment.
std::atomic<pid_t> g_encoder{-1};
std::atomic<bool> g_progress_line_open{false};

extern "C" void EndOnSignal(int signal_number) {
  const pid_t encoder = g_encoder.load();
  if (encoder > 0) {
    kill(-encoder, SIGKILL);
    waitpid(encoder, nullptr, 0);
  }
  platform::RemoveTemporaryFilesNow();
  if (g_progress_line_open.load()) {
    const ssize_t ignored = write(STDERR_FILENO, "\n", 1);
    static_cast<void>(ignored);
  }
  std::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

std::string KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The file that output names, through its links: the video replaces that
// file, or makes it where a link names one not there yet, and the links
// stay. Anything there but a regular file is refused: a video only goes to a
// file, and a reader of a pipe would wait forever. So is the file that
// stdout or stderr writes to (/dev/stdout, a link to it), which the results
// and the messages go to, and which the rename would take from the shell.
std::string FileToWrite(const std::string& output) {
  const int stream = platform::StandardStreamAt(output);
  if (stream >= 0) {
    throw RecordingFailed("cannot write " + output + ": it is the recorder's own " +
                          (stream == STDOUT_FILENO
                               ? "standard output, where the results go"
                               : "standard error, where its messages go"));
  }
  struct stat about {};
  // A missing file is made; a folder that cannot be read is told by the
  // temporary file's making.
  if (stat(output.c_str(), &about) == 0) {
    if (S_ISDIR(about.st_mode)) {
      throw RecordingFailed("cannot write " + output + ": it is a folder");
    }
    if (!S_ISREG(about.st_mode)) {
      throw RecordingFailed("cannot write " + output + ": it is " + KindOf(about.st_mode) +
                            ", and a video goes only to a regular file");
    }
  }
  return platform::FollowLinks(output);
}

}  // namespace

TemporaryOutput::TemporaryOutput(const std::string& output) try : file_(FileToWrite(output)) {
} catch (const platform::OutputFailed& failure) {
  throw RecordingFailed(failure.what());
}

void TemporaryOutput::Commit() {
  try {
    file_.Commit();
  } catch (const platform::OutputFailed& failure) {
    throw RecordingFailed(failure.what());
  }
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
