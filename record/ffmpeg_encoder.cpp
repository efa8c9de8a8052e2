#include "record/ffmpeg_encoder.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/frame_exchange.hpp"

extern char** environ;

namespace record {
namespace {

constexpr std::size_t PALETTE_BYTES = 1024;  // 256 entries of 4 bytes
constexpr std::size_t MESSAGE_LINES_SHOWN = 3;
constexpr int ENCODER_NICENESS = 10;

// The palette as ffmpeg's pal8 frames carry it: one native-endian 0xAARRGGBB
// word per index.
std::array<unsigned char, PALETTE_BYTES> PaletteBytes() {
  std::array<unsigned char, PALETTE_BYTES> bytes{};
  const platform::PackedPalette& packed = platform::PackedColours();
  std::memcpy(bytes.data(), packed.data(), PALETTE_BYTES);
  return bytes;
}

const std::array<unsigned char, PALETTE_BYTES> PALETTE_BYTES_OF_FRAME = PaletteBytes();

std::vector<std::string> Arguments(const std::string& path, int fps, int scale) {
  std::vector<std::string> args{
      "ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error",
      "-f", "rawvideo", "-pix_fmt", "pal8",
      "-video_size",
      std::to_string(platform::SCREEN_WIDTH) + "x" + std::to_string(platform::SCREEN_HEIGHT),
      "-framerate", std::to_string(fps), "-i", "pipe:0"};
  if (scale > 1) {
    args.insert(args.end(), {"-vf", "scale=iw*" + std::to_string(scale) + ":ih*" +
                                        std::to_string(scale) + ":flags=neighbor"});
  }
  args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                           "-movflags", "+faststart", "-f", "mp4", "-y",
                           // "file:" keeps a name with a colon or a leading dash a file name.
                           "file:" + path});
  return args;
}

}  // namespace

FfmpegEncoder::FfmpegEncoder(const std::string& path, int fps, int scale) {
  messages_ = std::tmpfile();
  if (messages_ == nullptr) {
    throw RecordingFailed("cannot make a file for ffmpeg's messages: " +
                          std::string(std::strerror(errno)));
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    const int error = errno;
    std::fclose(messages_);
    throw RecordingFailed("cannot make a pipe to ffmpeg: " + std::string(std::strerror(error)));
  }
  pipe_ = ends[1];

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fileno(messages_), STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group, so that a Ctrl-C at the terminal reaches the
  // recorder alone, which then ends ffmpeg itself; and the default signal
  // handling, whatever the recorder ignores.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                            POSIX_SPAWN_SETPGROUP);

  const std::vector<std::string> args = Arguments(path, fps, scale);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const int status = posix_spawnp(&child_, "ffmpeg", &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[0]);
  if (status != 0) {
    // The destructor does not run for a constructor that throws.
    child_ = -1;
    close(pipe_);
    std::fclose(messages_);
    if (status == ENOENT) {
      throw RecordingFailed(
          "ffmpeg, which writes .mp4 files, is not in PATH: install it (Debian package ffmpeg)");
    }
    throw RecordingFailed("cannot start ffmpeg: " + std::string(std::strerror(status)));
  }
  // The run's own work counts at its real length in the video, so ffmpeg
  // should not take the processor from it; it catches up in the pauses.
  setpriority(PRIO_PROCESS, static_cast<id_t>(child_), ENCODER_NICENESS);
}

FfmpegEncoder::~FfmpegEncoder() {
  if (pipe_ >= 0) close(pipe_);
  if (child_ > 0) {
    kill(child_, SIGKILL);
    WaitForChild();
  }
  if (messages_ != nullptr) std::fclose(messages_);
}

int FfmpegEncoder::WaitForChild() {
  int status = 0;
  while (waitpid(child_, &status, 0) < 0) {
    if (errno != EINTR) {
      status = -1;
      break;
    }
  }
  child_ = -1;
  return status;
}

std::string FfmpegEncoder::MessagesTail() const {
  std::deque<std::string> lines;
  std::rewind(messages_);
  std::string line;
  for (int c = std::fgetc(messages_);; c = std::fgetc(messages_)) {
    if (c == EOF || c == '\n') {
      if (!line.empty()) lines.push_back(line);
      if (lines.size() > MESSAGE_LINES_SHOWN) lines.pop_front();
      line.clear();
      if (c == EOF) break;
    } else if (c != '\r') {
      line.push_back(static_cast<char>(c));
    }
  }
  std::string tail;
  for (const std::string& l : lines) tail += (tail.empty() ? "" : " | ") + l;
  return tail;
}

void FfmpegEncoder::FailWithChild(const std::string& what, int status) {
  if (pipe_ >= 0) close(pipe_);
  pipe_ = -1;
  if (child_ > 0) status = WaitForChild();
  std::string message = what;
  if (status >= 0 && WIFSIGNALED(status)) {
    message += ": ffmpeg was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
  } else if (status >= 0 && WIFEXITED(status)) {
    message += ": ffmpeg ended with status " + std::to_string(WEXITSTATUS(status));
  }
  const std::string tail = MessagesTail();
  if (!tail.empty()) message += ": " + tail;
  throw RecordingFailed(message);
}

void FfmpegEncoder::WriteFrames(const platform::ColourIndex* screen, std::int64_t count) {
  const std::size_t frame_bytes = platform::SCREEN_PIXELS + PALETTE_BYTES;
  for (std::int64_t frame = 0; frame < count; ++frame) {
    std::size_t done = 0;
    while (done < frame_bytes) {
      iovec parts[2];
      int used = 0;
      if (done < platform::SCREEN_PIXELS) {
        parts[used++] = {const_cast<platform::ColourIndex*>(screen) + done,
                         platform::SCREEN_PIXELS - done};
        parts[used++] = {const_cast<unsigned char*>(PALETTE_BYTES_OF_FRAME.data()),
                         PALETTE_BYTES};
      } else {
        const std::size_t into = done - platform::SCREEN_PIXELS;
        parts[used++] = {const_cast<unsigned char*>(PALETTE_BYTES_OF_FRAME.data()) + into,
                         PALETTE_BYTES - into};
      }
      const ssize_t written = writev(pipe_, parts, used);
      if (written < 0) {
        if (errno == EINTR) continue;
        FailWithChild("ffmpeg stopped taking frames (" + std::string(std::strerror(errno)) + ")",
                      -1);
      }
      done += static_cast<std::size_t>(written);
    }
  }
}

void FfmpegEncoder::Finish(std::int64_t) {
  close(pipe_);
  pipe_ = -1;
  const int status = WaitForChild();
  if (status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  FailWithChild("ffmpeg could not finish the video", status);
}

}  // namespace record
