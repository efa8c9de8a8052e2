#include "platform/os/output_path.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/os/output_file.hpp"

namespace platform {
namespace {

// As many as the system follows itself.
constexpr int MOST_LINKS = 40;

// A file as the system knows it: its own device and inode, or for one not
// made yet, its folder's and its name.
struct FileKey {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;  // empty for a file that exists
};

FileKey KeyOf(const std::string& path) {
  struct stat about {};
  if (stat(path.c_str(), &about) == 0) return {true, about.st_dev, about.st_ino, {}};
  std::string file = path;
  try {
    file = FollowLinks(path);
  } catch (const OutputFailed&) {
    // Told by the output's own check; here the path is as good a key.
  }
  struct stat folder {};
  if (stat(FolderOf(file).c_str(), &folder) != 0) return {false, 0, 0, file};
  return {true, folder.st_dev, folder.st_ino, NameOf(file)};
}

}  // namespace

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

std::string FollowLinks(const std::string& output) {
  std::string path = output;
  std::vector<char> target(PATH_MAX + 1);
  for (int links = 0;; ++links) {
    struct stat about {};
    // A missing file is made; a folder that cannot be read is told by the
    // temporary file's making.
    if (lstat(path.c_str(), &about) != 0 || !S_ISLNK(about.st_mode)) return path;
    if (links == MOST_LINKS) {
      throw OutputFailed("cannot write " + output + ": " + std::strerror(ELOOP));
    }
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
      throw OutputFailed("cannot write " + output + ": cannot read the link " + path);
    }
    const std::string to(target.data(), static_cast<std::size_t>(length));
    path = to.front() == '/' ? to : FolderOf(path) + "/" + to;
  }
}

int StandardStreamAt(const std::string& path) {
  struct stat file {};
  if (stat(path.c_str(), &file) != 0) return -1;
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    // A stream the process was started without is held read-only (see
    // HoldClosedStandardDescriptors): the path is then only a path.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) continue;
    struct stat stream {};
    if (fstat(fd, &stream) == 0 && stream.st_dev == file.st_dev && stream.st_ino == file.st_ino) {
      return fd;
    }
  }
  return -1;
}

bool SameFile(const std::string& a, const std::string& b) {
  const FileKey first = KeyOf(a);
  const FileKey second = KeyOf(b);
  if (first.known != second.known) return false;
  return first.device == second.device && first.inode == second.inode &&
         first.name == second.name;
}

void CheckNameLength(const std::string& output, const std::string& file) {
  const std::string name = NameOf(file);
  long most = pathconf(FolderOf(file).c_str(), _PC_NAME_MAX);
  if (most <= 0) most = NAME_MAX;
  if (name.size() > static_cast<std::size_t>(most)) {
    throw OutputFailed("cannot write " + output + ": its name is " + std::to_string(name.size()) +
                       " bytes long, and a name in its folder may have " + std::to_string(most) +
                       " at most");
  }
  for (const std::string* path : {&output, &file}) {
    if (path->size() >= PATH_MAX) {
      throw OutputFailed("cannot write " + output + ": the path is " +
                         std::to_string(path->size()) + " bytes long, and the system takes " +
                         std::to_string(PATH_MAX - 1) + " at most");
    }
  }
}

}  // namespace platform
