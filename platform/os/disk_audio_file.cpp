/*
 * Checks, when SDL's disk driver is asked for, whether its output file is a named pipe. If so, it
 * opens the pipe without waiting and keeps it open for the object's life. A pipe with no reader is
 * reported through Problem() instead.
 */
#include "platform/os/disk_audio_file.hpp"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

// SDL's own default when SDL_DISKAUDIOFILE is not set.
constexpr const char* DEFAULT_FILE = "sdlaudio.raw";

// Whether SDL_AUDIODRIVER, a driver or a list of them by commas, names disk.
bool DiskDriverAsked() {
  const char* drivers = std::getenv("SDL_AUDIODRIVER");
  if (drivers == nullptr) return false;
  std::string_view rest(drivers);
  while (!rest.empty()) {
    // Each comma-separated entry is matched whole and without case: "alsa,DISK" gives true, while
    // "diskette" does not.
    const std::size_t comma = rest.find(',');
    const std::string_view driver = rest.substr(0, comma);
    if (driver.size() == 4 && strncasecmp(driver.data(), "disk", 4) == 0) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

DiskAudioFileCheck::DiskAudioFileCheck() {
  if (!DiskDriverAsked()) return;
  const char* set = std::getenv("SDL_DISKAUDIOFILE");
  const std::string file = set != nullptr && *set != '\0' ? set : DEFAULT_FILE;
  struct stat about {};
  // A missing file, or one that is not a named pipe, leaves held_ at -1 and Problem() empty.
  if (stat(file.c_str(), &about) != 0 || !S_ISFIFO(about.st_mode)) return;
  held_ = open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  // A non-blocking write-only open of a FIFO fails with ENXIO when no process has it open for
  // reading.
  if (held_ < 0) {
    problem_ = errno == ENXIO ? "SDL_DISKAUDIOFILE " + file + " is a named pipe that no program reads"
                              : "SDL_DISKAUDIOFILE " + file + ": " + std::strerror(errno);
  }
}

DiskAudioFileCheck::~DiskAudioFileCheck() {
  if (held_ >= 0) close(held_);
}

}  // namespace platform
