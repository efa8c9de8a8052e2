#pragma once
// The file being recorded lives under a temporary name beside OUTPUT and
// takes OUTPUT's name only once it is complete, so that a failed or broken
// off recording never leaves a partial file there. Ctrl-C and SIGTERM remove
// it (and end the encoder's process) before the recorder ends.
#include <sys/types.h>

#include <string>

#include "platform/os/output_file.hpp"

namespace record {

class TemporaryOutput {
 public:
  // Makes the temporary file. Throws RecordingFailed when the folder is
  // missing or not writable, or OUTPUT is a folder.
  explicit TemporaryOutput(const std::string& output);
  // Removes the temporary file unless it was committed.
  ~TemporaryOutput();
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;

  const std::string& Path() const { return file_.Path(); }
  // Renames the temporary file to OUTPUT. Throws RecordingFailed.
  void Commit();

 private:
  platform::TemporaryFile file_;
  bool committed_ = false;
};

// From now on SIGPIPE and SIGXFSZ only make writes fail, and SIGINT and
// SIGTERM remove the temporary file being written, end the encoder's process
// and end the recorder with the signal's usual status.
void InstallSignalHandling();
// The process that the signals end too (or -1 for none).
void SetEncoderProcess(pid_t pid);
// Whether stderr's last line is a progress line still open, which a signal
// then ends, so that the shell's prompt starts on a line of its own.
void SetProgressLineOpen(bool open);

}  // namespace record
