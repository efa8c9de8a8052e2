#include "platform/os/output_file.hpp"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/os/output_path.hpp"

namespace platform {
namespace {

constexpr std::size_t MAX_PATH_BYTES = 4096;

std::string Reason(int error) { return std::strerror(error); }

// Writes all of text to fd; returns 0 or the errno of the failure.
int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  // close() reports what a delayed write could not do, as on NFS.
  int Close() {
    const int result = close(fd);
    fd = -1;
    return result == 0 ? 0 : errno;
  }
};

// Where the file's content goes: the descriptor of a standard stream that
// path is (never a file renamed over that stream's file), the path itself
// for what cannot be replaced, or else a file made or replaced, whose path
// (links followed) is put in file.
enum class Target { STANDARD_STREAM, STREAM, FILE };

Target TargetOf(const std::string& path, std::string& file) {
  file = path;
  if (StandardStreamAt(path) >= 0) return Target::STANDARD_STREAM;
  struct stat about {};
  if (stat(path.c_str(), &about) == 0) {
    if (S_ISDIR(about.st_mode)) throw OutputFailed("cannot write " + path + ": it is a folder");
    if (!S_ISREG(about.st_mode)) return Target::STREAM;
  }
  file = FollowLinks(path);
  return Target::FILE;
}

void ThrowUnless(int error, const std::string& path) {
  if (error != 0) throw OutputFailed("cannot write " + path + ": " + Reason(error));
}

// A named pipe is opened without waiting for a reader: with none there, the
// export fails at once instead of holding the program for ever.
void WriteToStream(const std::string& path, std::string_view text) {
  Descriptor out{open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (out.fd < 0) {
    const int error = errno;
    struct stat about {};
    if (error == ENXIO && stat(path.c_str(), &about) == 0 && S_ISFIFO(about.st_mode)) {
      throw OutputFailed("cannot write " + path + ": it is a named pipe that no program reads");
    }
    ThrowUnless(error, path);
  }
  // Then the writes wait for a reader that is slower than they are.
  const int flags = fcntl(out.fd, F_GETFL);
  if (flags >= 0) fcntl(out.fd, F_SETFL, flags & ~O_NONBLOCK);
  int error = WriteAll(out.fd, text);
  if (error == 0) error = out.Close();
  ThrowUnless(error, path);
}

// Hidden, and named after the output so that it is plain whose it is, but
// never longer than the output's own name: a name the folder takes for the
// output, it takes for the temporary file too.
std::string TemporaryName(const std::string& name) {
  constexpr std::string_view RANDOM_PART = ".XXXXXX";
  std::string kept = name;
  const std::size_t room = NAME_MAX - RANDOM_PART.size() - 1;
  if (kept.size() > room) {
    kept.resize(room);
    // Not in the middle of a UTF-8 character: one that the cut left short
    // goes as a whole.
    const auto byte = [&kept](std::size_t i) { return static_cast<unsigned char>(kept[i]); };
    std::size_t start = kept.size();
    while (start > 0 && (byte(start - 1) & 0xc0) == 0x80) --start;
    if (start > 0 && byte(start - 1) >= 0xc0) {
      const unsigned char lead = byte(start - 1);
      const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
      if (kept.size() - (start - 1) < length) kept.resize(start - 1);
    }
  }
  return "." + kept + std::string(RANDOM_PART);
}

// Replacing a file in a sticky folder (/tmp) is for its owner, the folder's
// owner and root alone: told now, before a long run, not by the rename.
void CheckReplaceable(const std::string& output, const std::string& folder) {
  struct stat file {};
  struct stat in {};
  if (lstat(output.c_str(), &file) != 0 || stat(folder.c_str(), &in) != 0) return;
  const uid_t user = geteuid();
  if ((in.st_mode & S_ISVTX) != 0 && user != 0 && file.st_uid != user && in.st_uid != user) {
    throw OutputFailed("cannot replace " + output +
                       ": it belongs to another user, in a folder where only a file's owner may "
                       "replace it");
  }
}

}  // namespace

TemporaryFile::TemporaryFile(const std::string& output) : output_(output) {
  struct stat about {};
  if (stat(output.c_str(), &about) == 0 && S_ISDIR(about.st_mode)) {
    throw OutputFailed("cannot write " + output + ": it is a folder");
  }
  // The temporary name is never longer than the output's, so a name that is
  // too long shows only in the rename at the end: told now.
  CheckNameLength(output, output);
  const std::string folder = FolderOf(output);
  CheckReplaceable(output, folder);
  const std::string pattern = folder + "/" + TemporaryName(NameOf(output));
  if (pattern.size() >= MAX_PATH_BYTES) {
    throw OutputFailed("cannot write " + output + ": the name is too long");
  }
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    throw OutputFailed("cannot write in the folder " + folder + " of " + output + ": " +
                       Reason(error));
  }
  held_.Made(name.data());
  close(fd);
  path_ = name.data();
}

TemporaryFile::~TemporaryFile() {
  if (!committed_) unlink(path_.c_str());
  held_.Gone();
}

void TemporaryFile::Commit() {
  // A new file from mkostemp is readable by its owner alone; the output gets
  // what a file made the usual way would, or keeps the permissions of the
  // file it replaces.
  struct stat replaced {};
  if (stat(output_.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
    chmod(path_.c_str(), replaced.st_mode & 0777);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    chmod(path_.c_str(), 0666 & ~mask);
  }
  if (rename(path_.c_str(), output_.c_str()) != 0) {
    throw OutputFailed("cannot write " + output_ + ": " + Reason(errno));
  }
  held_.Gone();
  committed_ = true;
}

void WriteWholeFile(const std::string& path, std::string_view text) {
  std::string file;
  switch (TargetOf(path, file)) {
    case Target::STANDARD_STREAM:
      // Where `>>` appends, and after what the program wrote there before.
      ThrowUnless(WriteAll(StandardStreamAt(path), text), path);
      return;
    case Target::STREAM:
      WriteToStream(path, text);
      return;
    case Target::FILE:
      break;
  }
  TemporaryFile temporary(file);
  Descriptor out{open(temporary.Path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)};
  int error = out.fd < 0 ? errno : WriteAll(out.fd, text);
  if (error == 0 && fsync(out.fd) != 0) error = errno;
  if (error == 0) error = out.Close();
  ThrowUnless(error, path);
  temporary.Commit();
}

void CheckWritable(const std::string& path) {
  std::string file;
  if (TargetOf(path, file) != Target::FILE) return;
  const TemporaryFile probe(file);
}

}  // namespace platform
