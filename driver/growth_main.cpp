#include "driver/growth_main.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include "driver/growth.hpp"
#include "driver/growth_options.hpp"
#include "driver/sort_table.hpp"
#include "platform/os/output_file.hpp"
#include "report/growth_report.hpp"

namespace sortbench {
namespace {

void Tell(const std::string& line) {
  std::fprintf(stderr, "sortbench: %s\n", line.c_str());
  std::fflush(stderr);
}

// On a terminal one line rewritten in place; elsewhere a line per routine,
// so that a log is not filled with sizes.
class Progress {
 public:
  Progress() : terminal_(isatty(STDERR_FILENO) == 1) {}

  void Show(const SortEntry& entry, std::int32_t n) {
    if (terminal_) {
      std::fprintf(stderr, "\rgrowth: %.*s, %d elements\033[K", static_cast<int>(entry.label.size()),
                   entry.label.data(), n);
      open_ = true;
    } else if (entry.number != last_) {
      std::fprintf(stderr, "sortbench: growth of %.*s\n", static_cast<int>(entry.label.size()),
                   entry.label.data());
    }
    last_ = entry.number;
    std::fflush(stderr);
  }
  // Ends the rewritten line before anything else is written to stderr.
  void Close() {
    if (open_) std::fputs("\r\033[K", stderr);
    open_ = false;
  }

 private:
  bool terminal_;
  bool open_ = false;
  std::int32_t last_ = 0;
};

// Ctrl-C, Ctrl-\, a hang-up or TERM while a file is written waits until it
// is whole, so that none is left half written under its temporary name; the
// signal then ends the process as it would have.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_{};
};

// Only files are held so: the opening of a FIFO waits for a reader, and
// Ctrl-C must still end that wait.
bool IsFileOrNew(const std::string& path) {
  struct stat about {};
  return stat(path.c_str(), &about) != 0 || S_ISREG(about.st_mode);
}

bool WriteToStdout(const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return true;
  }
  Tell(std::string("cannot write to standard output: ") + std::strerror(errno != 0 ? errno : EIO));
  return false;
}

}  // namespace

int GrowthMain(const Options& options, const report::SystemFiles& files) {
  const std::pair<const std::string*, std::string (*)(const report::GrowthReport&)> outputs[] = {
      {&options.export_json, report::GrowthJson},
      {&options.export_csv, report::GrowthCsv},
      {&options.chart, report::GrowthChart},
  };
  // A mistake in a path is told before the run, not a minute after it.
  try {
    for (const auto& [path, format] : outputs) {
      if (!path->empty()) platform::CheckWritable(*path);
    }
  } catch (const std::exception& failure) {
    Tell(failure.what());
    return 1;
  }

  report::GrowthReport run;
  report::FillBuildContext(run.context);
  run.context.system = report::ReadSystem(files, static_cast<int>(std::thread::hardware_concurrency()));
  run.context.date = report::IsoDate(std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count());
  for (const std::string& warning : report::NoiseWarnings(run.context.system)) Tell(warning);
  run.input = std::string(InputName(options.input));
  run.sizes = options.sizes.value_or(DefaultGrowthSizes());
  run.budget_s = options.budget_s.value_or(DEFAULT_GROWTH_BUDGET_S);
  run.blocks = GROWTH_BLOCKS;
  run.min_block_s = GROWTH_MIN_BLOCK_S;

  Progress progress;
  int status = 0;
  const GrowthHooks hooks{
      [&progress](const SortEntry& entry, std::int32_t n) { progress.Show(entry, n); },
      [&progress, &status](const std::string& line) {
        progress.Close();
        Tell(line);
        status = 1;
      },
  };
  run.routines = MeasureGrowth(SortTable, {run.sizes, run.budget_s, options.input, CountedCall}, hooks);
  progress.Close();
  run.context.load_at_end = report::ReadLoadAverage(files.loadavg);
  for (const report::RoutineGrowth& routine : run.routines) run.fits.push_back(report::FitRoutine(routine));

  if (!WriteToStdout(report::GrowthTable(run))) status = 1;
  for (const auto& [path, format] : outputs) {
    if (path->empty()) continue;
    try {
      const std::string text = format(run);
      std::optional<EndingSignalsHeld> held;
      if (IsFileOrNew(*path)) held.emplace();
      platform::WriteWholeFile(*path, text);
    } catch (const std::exception& failure) {
      Tell(failure.what());
      status = 1;
    }
  }
  return status;
}

}  // namespace sortbench
