#pragma once
// Files that the programs write for the user appear complete or not at all:
// each is written under a hidden temporary name beside its final path and
// takes that name only once it is whole. A path given by the user is only
// ever opened as a path.
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/os/temporary_files.hpp"

namespace platform {

// What() is one line for the user, naming the file and the reason.
class OutputFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TemporaryFile {
 public:
  // Makes the temporary file, empty. Throws OutputFailed when output is a
  // folder, or its folder is missing or not writable, or output is another
  // user's file in a sticky folder, which the rename could not replace, or
  // its name is longer than the folder takes.
  explicit TemporaryFile(const std::string& output);
  // Removes the temporary file unless it was committed.
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& Path() const { return path_; }
  // Renames the temporary file to output, with the permissions of the file
  // it replaces, or else those that a file made the usual way would have.
  // Throws OutputFailed.
  void Commit();

 private:
  const std::string output_;
  HeldTemporaryFile held_;  // before the file is made, so that a signal finds it
  std::string path_;
  bool committed_ = false;
};

// Writes text as the whole of the file at path, through a TemporaryFile.
// Where path is the process's own standard output or error (/dev/stdout, or
// the file that `>` or `>>` opened for it), the text is written to that
// descriptor, after what is there; where it is another device, a pipe or a
// socket, it is written to directly, since it cannot be replaced, and a
// named pipe that no program reads fails at once. A link, even one whose
// target is not there yet, is kept and its target written. Throws
// OutputFailed.
void WriteWholeFile(const std::string& path, std::string_view text);

// Fails as WriteWholeFile would for a file that cannot be made at path, so
// that a mistake in a path is told before a long run rather than after it.
// Writes nothing. Throws OutputFailed.
void CheckWritable(const std::string& path);

}  // namespace platform
