#include "platform/os/output_file.hpp"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t MAX_PATH_BYTES = 4096;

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

// Where the file's content goes: the path itself for what cannot be replaced,
// the link's target for a link to a file.
enum class Target { NEW_FILE, FILE, STREAM };

Target TargetOf(const std::string& path, std::string& file) {
  file = path;
  struct stat about {};
  if (stat(path.c_str(), &about) != 0) return Target::NEW_FILE;
  if (S_ISDIR(about.st_mode)) throw OutputFailed("cannot write " + path + ": it is a folder");
  if (!S_ISREG(about.st_mode)) return Target::STREAM;
  struct stat link {};
  if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
    if (resolved) file = resolved.get();
  }
  return Target::FILE;
}

}  // namespace

TemporaryFile::TemporaryFile(const std::string& output) : output_(output) {
  struct stat about {};
  if (stat(output.c_str(), &about) == 0 && S_ISDIR(about.st_mode)) {
    throw OutputFailed("cannot write " + output + ": it is a folder");
  }
  const std::string folder = FolderOf(output);
  // Hidden, and named after the output, so that it is plain whose it is.
  const std::string pattern = folder + "/." + NameOf(output) + ".XXXXXX";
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
  close(fd);
  path_ = name.data();
}

TemporaryFile::~TemporaryFile() {
  if (!committed_) unlink(path_.c_str());
}

void TemporaryFile::Commit() {
  // A new file from mkostemp is readable by its owner alone; the output gets
  // what a file made the usual way would.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(path_.c_str(), 0666 & ~mask);
  if (rename(path_.c_str(), output_.c_str()) != 0) {
    throw OutputFailed("cannot write " + output_ + ": " + Reason(errno));
  }
  committed_ = true;
}

void WriteWholeFile(const std::string& path, std::string_view text) {
  std::string file;
  if (TargetOf(path, file) == Target::STREAM) {
    Descriptor out{open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY)};
    int error = out.fd < 0 ? errno : WriteAll(out.fd, text);
    if (error == 0) error = out.Close();
    if (error != 0) throw OutputFailed("cannot write " + path + ": " + Reason(error));
    return;
  }
  TemporaryFile temporary(file);
  Descriptor out{open(temporary.Path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)};
  int error = out.fd < 0 ? errno : WriteAll(out.fd, text);
  if (error == 0 && fsync(out.fd) != 0) error = errno;
  if (error == 0) error = out.Close();
  if (error != 0) throw OutputFailed("cannot write " + path + ": " + Reason(error));
  temporary.Commit();
}

void CheckWritable(const std::string& path) {
  std::string file;
  if (TargetOf(path, file) == Target::STREAM) return;
  const TemporaryFile probe(file);
}

}  // namespace platform
