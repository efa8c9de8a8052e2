#include "record/ffmpeg_encoder.hpp"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <string_view>

#include "platform/os/ending_signals.hpp"
#include "record/avi_stream.hpp"
#include "record/output_file.hpp"

namespace record {
namespace {

constexpr std::size_t MESSAGE_LINES_SHOWN = 3;
// Added to the recorder's own niceness (the system caps it at 19): the run's
// work between pauses counts at its real length in the video, so ffmpeg
// should not take the processor from it; it catches up in the pauses.
constexpr int ENCODER_NICENESS_STEP = 10;
constexpr std::size_t REPEATS_AT_ONCE = 512;
// Far longer than any stop takes, short beside an entry's pauses.
constexpr std::chrono::milliseconds LONGEST_WAIT_FOR_STOP{200};
constexpr long STOP_POLL_NS = 100'000;
// libx264's frame threads. Its default, one and a half a processor (12 on 8
// processors), took a third more processor time than 4 on a whole run's
// frames, and no less wall time: ffmpeg's own thread, which reads, converts
// and scales each frame, sets the pace (measured at loads of 5 to 25).
constexpr const char* X264_THREADS = "4";
// ffmpeg allocates and frees buffers of 300 KiB to 2 MiB for each frame; the
// C library gives the top of its heap back to the system each time and
// faults it in again, zeroed, for the next frame: a third of ffmpeg's
// processor time went to the kernel. With the heap kept, and grown in larger
// steps, its system time fell from 4 to 7 s to 1 to 2 s, and its user time
// by a tenth. Settings of the user's own come later, and so win.
constexpr const char* KEPT_HEAP = "glibc.malloc.trim_threshold=268435456:glibc.malloc.top_pad=67108864";

const std::vector<unsigned char>& FrameHeader() {
  static const std::vector<unsigned char> header = AviFrameHeader();
  return header;
}

const std::vector<unsigned char>& SomeRepeats() {
  static const std::vector<unsigned char> repeats = AviRepeats(REPEATS_AT_ONCE);
  return repeats;
}

// The recorder's environment for ffmpeg, with KEPT_HEAP before any tunables
// of the user's.
std::vector<std::string> FfmpegEnvironment() {
  constexpr std::string_view TUNABLES = "GLIBC_TUNABLES=";
  std::vector<std::string> variables;
  std::string tunables(TUNABLES);
  tunables.append(KEPT_HEAP);
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view text = *variable;
    if (text.starts_with(TUNABLES)) {
      tunables.push_back(':');
      tunables.append(text.substr(TUNABLES.size()));
    } else {
      variables.emplace_back(text);
    }
  }
  variables.push_back(tunables);
  return variables;
}

// What the child does between fork and exec: only calls that are safe there.
[[noreturn]] void BecomeFfmpeg(char* const* argv, char* const* envp, int frames, int messages,
                               int report, pid_t parent, const sigset_t& to_default) {
  // Ended with the recorder, however the recorder ends: even a SIGKILL, even
  // while stopped. This follows the thread that forks, the recorder's only one.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  // Its own process group: a Ctrl-C at the terminal reaches the recorder
  // alone, which then ends ffmpeg itself, and the recorder stops and
  // continues the group as a whole.
  setpgid(0, 0);
  dup2(frames, STDIN_FILENO);
  dup2(messages, STDERR_FILENO);
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (sigismember(&to_default, signal_number) == 1) {
      sigaction(signal_number, &by_default, nullptr);
    }
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  errno = 0;
  static_cast<void>(nice(ENCODER_NICENESS_STEP));
  execvpe(argv[0], argv, envp);
  const int error = errno;
  static_cast<void>(write(report, &error, sizeof error));
  _exit(127);
}

}  // namespace

std::vector<std::string> FfmpegArguments(const std::string& path, const FfmpegOutput& output) {
  std::vector<std::string> args{"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error",
                                "-f", "avi", "-i", "pipe:0"};
  if (output.format == Format::WAV || output.format == Format::FLAC) {
    const bool wav = output.format == Format::WAV;
    args.insert(args.end(), {"-c:a", wav ? "pcm_s16le" : "flac", "-f", wav ? "wav" : "flac"});
  } else {
    const std::string s = std::to_string(output.scale);
    args.insert(args.end(), {
        // Palette to Y'CbCr by BT.601 in limited range (what the scaler
        // does with palette frames whatever it is told), said to it and
        // written in the stream's tags, so that players convert back with
        // the same matrix; the colours are sRGB's, whose primaries are
        // BT.709's. Then the still frames are repeated, after the
        // conversion, into a constant rate.
        "-vf", "scale=iw*" + s + ":ih*" + s +
                   ":flags=neighbor:out_color_matrix=bt601:out_range=tv,fps=" +
                   std::to_string(output.fps),
        "-c:v", "libx264", "-preset", "ultrafast", "-threads", X264_THREADS, "-pix_fmt", "yuv420p",
        "-colorspace", "smpte170m", "-color_primaries", "bt709", "-color_trc", "bt709",
        "-color_range", "tv"});
    // The AAC encoder starts with a frame of silence of its own (1024
    // samples); the MP4's edit list tells players to skip it, so that the
    // sound starts with the first frame as it does here.
    if (output.sound) args.insert(args.end(), {"-c:a", "aac", "-b:a", "96k"});
    args.insert(args.end(), {"-movflags", "+faststart", "-f", "mp4"});
  }
  // "file:" keeps a name with a colon or a leading dash a file name.
  args.insert(args.end(), {"-y", "file:" + path});
  return args;
}

FfmpegEncoder::FfmpegEncoder(const std::string& path, const FfmpegOutput& output)
    : path_(path),
      format_(output.format),
      streams_{output.format == Format::MP4, output.sound || output.format != Format::MP4} {
  try {
    Start(output);
  } catch (...) {
    // The destructor does not run for a constructor that throws.
    if (pipe_ >= 0) close(pipe_);
    if (messages_ != nullptr) std::fclose(messages_);
    throw;
  }
}

void FfmpegEncoder::Start(const FfmpegOutput& output) {
  messages_ = std::tmpfile();
  if (messages_ == nullptr) {
    throw RecordingFailed("cannot make a file for ffmpeg's messages: " +
                          std::string(std::strerror(errno)));
  }
  fcntl(fileno(messages_), F_SETFD, FD_CLOEXEC);
  int frames[2];
  int report[2];
  if (pipe2(frames, O_CLOEXEC) != 0) {
    throw RecordingFailed("cannot make a pipe to ffmpeg: " + std::string(std::strerror(errno)));
  }
  pipe_ = frames[1];
  if (pipe2(report, O_CLOEXEC) != 0) {
    const int error = errno;
    close(frames[0]);
    throw RecordingFailed("cannot make a pipe to ffmpeg: " + std::string(std::strerror(error)));
  }

  const std::vector<std::string> args = FfmpegArguments(path_, output);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const std::vector<std::string> variables = FfmpegEnvironment();
  std::vector<char*> envp;
  for (const std::string& variable : variables) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);
  // Whatever the recorder ignores or handles, ffmpeg gets the defaults.
  const sigset_t to_default = platform::EndingSignals();
  const pid_t parent = getpid();

  const pid_t child = fork();
  if (child == 0) {
    BecomeFfmpeg(argv.data(), envp.data(), frames[0], fileno(messages_), report[1], parent,
                 to_default);
  }
  const int fork_error = errno;
  close(frames[0]);
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    throw RecordingFailed("cannot start ffmpeg: " + std::string(std::strerror(fork_error)));
  }
  child_ = child;
  setpgid(child_, child_);  // as the child does, whichever comes first
  SetEncoderProcess(child_);
  int exec_error = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got > 0) {
    WaitForChild();
    if (exec_error == ENOENT) {
      throw RecordingFailed(
          "ffmpeg, which writes .mp4, .wav and .flac files, is not in PATH: install it "
          "(Debian package ffmpeg)");
    }
    throw RecordingFailed("cannot start ffmpeg: " + std::string(std::strerror(exec_error)));
  }
  const std::vector<unsigned char> start = AviStart(output.fps, streams_);
  Send(start.data(), start.size());
}

FfmpegEncoder::~FfmpegEncoder() {
  if (pipe_ >= 0) close(pipe_);
  if (child_ > 0) {
    if (status_ < 0) kill(-child_, SIGKILL);  // stopped or not
    WaitForChild();
  }
  if (messages_ != nullptr) std::fclose(messages_);
}

int FfmpegEncoder::WaitForChild() {
  // Forgotten by the signals first: once waited for, its number may be reused.
  SetEncoderProcess(-1);
  int status = status_;
  if (status < 0) {
    while (waitpid(child_, &status, 0) < 0) {
      if (errno != EINTR) {
        status = -1;
        break;
      }
    }
  }
  child_ = -1;
  suspended_ = false;
  return status;
}

void FfmpegEncoder::Suspend() {
  if (child_ <= 0 || suspended_) return;
  if (kill(-child_, SIGSTOP) != 0) return;
  suspended_ = true;
  // ffmpeg stops at once. A program in its place that is starting another
  // (a wrapper script, which vforks) cannot stop until that other one runs,
  // and a stopped one never does: so the wait for the stop is bounded, and
  // the group is continued at the timed phase's end all the same.
  const auto deadline = std::chrono::steady_clock::now() + LONGEST_WAIT_FOR_STOP;
  for (;;) {
    int status = 0;
    const pid_t waited = waitpid(child_, &status, WUNTRACED | WNOHANG);
    if (waited == child_) {
      // It ended instead of stopping: what it said is told at the next write.
      if (!WIFSTOPPED(status)) {
        SetEncoderProcess(-1);
        status_ = status;
      }
      return;
    }
    if ((waited < 0 && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) return;
    const timespec pause{0, STOP_POLL_NS};
    nanosleep(&pause, nullptr);
  }
}

void FfmpegEncoder::Resume() {
  if (!suspended_) return;
  suspended_ = false;
  if (child_ > 0 && status_ < 0) kill(-child_, SIGCONT);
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
  if (child_ > 0) {
    Resume();
    status = WaitForChild();
  }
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

void FfmpegEncoder::Send(const void* bytes, std::size_t size) {
  // Frames are never written to a stopped ffmpeg, which would never read them.
  Resume();
  const auto* at = static_cast<const unsigned char*>(bytes);
  while (size > 0) {
    const ssize_t written = write(pipe_, at, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      FailWithChild("ffmpeg stopped taking frames (" + std::string(std::strerror(errno)) + ")", -1);
    }
    at += written;
    size -= static_cast<std::size_t>(written);
  }
}

void FfmpegEncoder::SendFrame(const platform::ColourIndex* screen) {
  const std::vector<unsigned char>& header = FrameHeader();
  Send(header.data(), header.size());
  Send(screen, platform::SCREEN_PIXELS);
}

void FfmpegEncoder::SendRepeats(std::int64_t count) {
  const std::vector<unsigned char>& repeats = SomeRepeats();
  const std::size_t each = repeats.size() / REPEATS_AT_ONCE;
  while (count > 0) {
    const auto now = static_cast<std::size_t>(
        std::min<std::int64_t>(count, static_cast<std::int64_t>(REPEATS_AT_ONCE)));
    Send(repeats.data(), now * each);
    count -= static_cast<std::int64_t>(now);
  }
}

void FfmpegEncoder::WriteFrames(const platform::ColourIndex* screen, std::int64_t count) {
  if (count <= 0 || !streams_.frames) return;
  if (sent_any_ && std::memcmp(last_.data(), screen, last_.size()) == 0) {
    repeats_ += count;
    return;
  }
  SendRepeats(repeats_);
  SendFrame(screen);
  std::memcpy(last_.data(), screen, last_.size());
  sent_any_ = true;
  repeats_ = count - 1;
}

void FfmpegEncoder::WriteSamples(std::span<const std::int16_t> samples) {
  if (samples.empty()) return;
  // The frames due before these samples go first, so that the stream keeps
  // them in the order of their moments; but for one, which the next frame
  // or the end sends (see Finish).
  if (repeats_ > 1) {
    SendRepeats(repeats_ - 1);
    repeats_ = 1;
  }
  const std::vector<unsigned char> chunk = AviSamples(streams_, samples.data(), samples.size());
  Send(chunk.data(), chunk.size());
}

void FfmpegEncoder::Finish(std::int64_t) {
  // ffmpeg makes the last frame last one frame's time: the video's last
  // frame is sent in full, so that the repeats before it count.
  if (repeats_ > 0) {
    SendRepeats(repeats_ - 1);
    SendFrame(last_.data());
    repeats_ = 0;
  }
  Resume();
  close(pipe_);
  pipe_ = -1;
  const int status = WaitForChild();
  if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    FailWithChild(streams_.frames ? "ffmpeg could not finish the video"
                                  : "ffmpeg could not finish the sound",
                  status);
  }
  CheckResult();
}

void FfmpegEncoder::CheckResult() const {
  // Each kind of file begins with its own mark: an MP4 its "ftyp" box, a WAV
  // "RIFF" and "WAVE", a FLAC "fLaC". Anything else is no such file,
  // whatever ffmpeg's status said.
  const bool video = format_ == Format::MP4;
  const std::string none = video ? "ffmpeg ended without a video" : "ffmpeg ended without the sound";
  const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    throw RecordingFailed(none + ": cannot read it back: " + std::string(std::strerror(errno)));
  }
  std::array<char, 12> start{};
  ssize_t got = 0;
  do {
    got = read(fd, start.data(), start.size());
  } while (got < 0 && errno == EINTR);
  close(fd);
  if (got == 0) throw RecordingFailed(none + ": it wrote nothing");
  const bool marked =
      format_ == Format::MP4 ? got >= 8 && std::memcmp(start.data() + 4, "ftyp", 4) == 0
      : format_ == Format::WAV
          ? got >= 12 && std::memcmp(start.data(), "RIFF", 4) == 0 &&
                std::memcmp(start.data() + 8, "WAVE", 4) == 0
          : got >= 4 && std::memcmp(start.data(), "fLaC", 4) == 0;
  if (!marked) {
    const char* kind = format_ == Format::MP4 ? "MP4" : format_ == Format::WAV ? "WAV" : "FLAC";
    throw RecordingFailed(none + ": what it wrote is no " + kind + " file");
  }
}

}  // namespace record
