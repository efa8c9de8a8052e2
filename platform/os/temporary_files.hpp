#pragma once
// The hidden temporary files being written (see TemporaryFile), which a
// signal that ends the process removes before it ends it, at whatever step
// of the write it comes: nothing half written is left beside an output.
#include <cstddef>

namespace platform {

// Removes every temporary file being written now. Safe in a signal
// handler: a program's own handler of an ending signal calls it before the
// process ends (the terminal's, the recorder's).
void RemoveTemporaryFilesNow();

// One temporary file, from just before it is made until it is renamed or
// removed. While any is held, each ending signal (EndingSignals) that still
// has its default action removes them and then ends the process as it would
// have; one that is ignored stays ignored, and one that someone else handles
// stays theirs. The handlers are put back when the last one goes.
class HeldTemporaryFile {
 public:
  HeldTemporaryFile();
  ~HeldTemporaryFile();
  HeldTemporaryFile(const HeldTemporaryFile&) = delete;
  HeldTemporaryFile& operator=(const HeldTemporaryFile&) = delete;

  // The file now made at path, which a signal removes.
  void Made(const char* path);
  // The file is renamed or removed: a signal leaves the path alone.
  void Gone();

 private:
  std::size_t slot_;
};

}  // namespace platform
