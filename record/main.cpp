// sortbench-record: a run of sortbench written to a video file.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "platform/os/standard_descriptors.hpp"
#include "platform/text.hpp"
#include "record/encoder.hpp"
#include "record/options.hpp"
#include "record/output_file.hpp"
#include "record/recorder.hpp"

namespace {

constexpr const char* PROGRAM = "sortbench-record";
constexpr int USAGE_STATUS = 2;

// One line, written again in place, while stderr is a terminal.
class ProgressLine {
 public:
  void Show(int entry, std::int64_t written_ns, std::int64_t total_ns) {
    const int tenths = static_cast<int>(written_ns / 100'000'000);
    if (entry == entry_ && tenths == tenths_) return;
    entry_ = entry;
    tenths_ = tenths;
    // The expected length comes from a run without frames, whose work may
    // have been a little quicker.
    const std::int64_t shown_total_ns = std::max(total_ns, written_ns);
    char text[160];
    std::snprintf(text, sizeof text, "%s: entry %2d, %5.1f s of %.1f s written ", PROGRAM, entry,
                  static_cast<double>(written_ns) * 1e-9,
                  static_cast<double>(shown_total_ns) * 1e-9);
    text_ = text;
    Draw();
  }
  // Around a line of the results on standard output, when that is a
  // terminal too: the line would otherwise be written into this one.
  void StepAside() {
    if (!shown_) return;
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(text_.size()), "");
    std::fflush(stderr);
    shown_ = false;
    aside_ = true;
    record::SetProgressLineOpen(false);
  }
  void ComeBack() {
    if (!aside_) return;
    aside_ = false;
    Draw();
  }
  void End() {
    if (shown_) std::fputc('\n', stderr);
    shown_ = false;
    aside_ = false;
    record::SetProgressLineOpen(false);
  }

 private:
  void Draw() {
    std::fprintf(stderr, "\r%s", text_.c_str());
    std::fflush(stderr);
    shown_ = true;
    record::SetProgressLineOpen(true);
  }

  int entry_ = -1;
  int tenths_ = -1;
  std::string text_;
  bool shown_ = false;
  bool aside_ = false;
};

int Record(int argc, char** argv) {
  // Before anything is opened: a closed stdout must not become the video.
  platform::HoldClosedStandardDescriptors();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  record::Options options;
  std::string error;
  if (!record::ParseOptions(args, options, error)) {
    std::fprintf(stderr, "%s: %s\n", PROGRAM, error.c_str());
    return USAGE_STATUS;
  }
  if (options.help) {
    std::fputs(record::USAGE, stdout);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
  }
  if (options.version) {
    std::printf("%s %s\n", PROGRAM, SORTBENCH_VERSION);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
  }

  record::InstallSignalHandling();
  ProgressLine progress;
  record::RecordingHooks hooks;
  if (isatty(STDERR_FILENO) == 1) {
    hooks.progress = [&progress](int entry, std::int64_t written_ns, std::int64_t total_ns) {
      progress.Show(entry, written_ns, total_ns);
    };
    if (isatty(STDOUT_FILENO) == 1) {
      platform::SetEchoNeighbour([&progress] { progress.StepAside(); },
                                 [&progress] { progress.ComeBack(); });
    }
  }
  struct Unhook {
    ~Unhook() { platform::SetEchoNeighbour({}, {}); }
  } unhook;
  try {
    record::RecordRun(options, hooks);
  } catch (const std::bad_alloc&) {
    progress.End();
    throw;
  } catch (const record::RecordingFailed& failure) {
    progress.End();
    std::fprintf(stderr, "%s: %s\n", PROGRAM, failure.what());
    return 1;
  } catch (const std::exception& failure) {
    progress.End();
    std::fprintf(stderr, "%s: %s\n", PROGRAM, failure.what());
    return 1;
  }
  progress.End();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Record(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", PROGRAM);
    return 1;
  }
}
