#pragma once
// The file being recorded lives under a temporary name beside OUTPUT and
// takes OUTPUT's name only once it is complete, so that a failed or broken
// off recording never leaves a partial file there. The signals that end a
// program remove it (and end the encoder's processes) before the recorder
// ends.
#include <sys/types.h>

#include <string>

#include "platform/os/output_file.hpp"

namespace record {

class TemporaryOutput {
 public:
  // Makes the temporary file beside the file that OUTPUT names: OUTPUT
  // itself, or the file that it links to. Throws RecordingFailed when the
  // folder is missing or not writable, when OUTPUT is a folder or anything
  // else that is not a regular file (a named pipe, a device), when it is the
  // file that stdout or stderr writes to, when its name is too long, or when
  // it could not be replaced at the end. Removed, unless committed, when it
  // goes.
  explicit TemporaryOutput(const std::string& output);

  const std::string& Path() const { return file_.Path(); }
  // Renames the temporary file to the file OUTPUT names. Throws RecordingFailed.
  void Commit();

 private:
  platform::TemporaryFile file_;
};

// From now on SIGPIPE and SIGXFSZ only make writes fail, and each of the
// other signals that end a process (platform::EndingSignals) that had its
// default action when the recorder started removes the temporary file being written, ends the encoder's
// processes and ends the recorder with the signal's usual status.
void InstallSignalHandling();
// The process whose group the signals end too (or -1 for none).
void SetEncoderProcess(pid_t pid);
// Whether stderr's last line is a progress line still open, which a signal
// then ends, so that the shell's prompt starts on a line of its own.
void SetProgressLineOpen(bool open);

}  // namespace record
