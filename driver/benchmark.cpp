#include "driver/benchmark.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>

#include "data/inputs.hpp"
#include "data/plot.hpp"
#include "data/sort_data.hpp"
#include "driver/counting_pass.hpp"
#include "driver/format_elapsed.hpp"
#include "driver/options.hpp"
#include "driver/run_reports.hpp"
#include "driver/sort_table.hpp"
#include "platform/clock.hpp"
#include "platform/controls.hpp"
#include "platform/open_screen.hpp"
#include "platform/pause.hpp"
#include "platform/random.hpp"
#include "platform/run_events.hpp"
#include "platform/screen.hpp"
#include "platform/text.hpp"

namespace sortbench {
namespace {

constexpr int RESULTS_COLUMN = 59;
constexpr int STATUS_ROW = 30;
constexpr int STATUS_COLUMN = 60;
constexpr std::int32_t END_STATE_PAUSE_MS = 500;
constexpr int USAGE_STATUS = 2;

// Only A to Z change: the comparison is byte-wise, not by locale.
std::string LowerCased(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

void ShowStatus(std::string_view word) {
  // Shorter words leave the tail of longer ones: the row is never cleared.
  platform::LocateText(STATUS_ROW, STATUS_COLUMN);
  platform::PrintText(word);
}

void MarkEndState() {
  for (std::int32_t i = 1; i <= ELEMENT_COUNT; ++i) {
    platform::SetPoint(static_cast<float>(i), static_cast<float>(SortData[i]),
                       platform::COLOUR_LIGHT_GREEN);
  }
  platform::AnnounceEndStateMarked(SortData.Values(), platform::PacedMs(END_STATE_PAUSE_MS));
  platform::Pause(END_STATE_PAUSE_MS);
}

// The Elaps line's time: with one run, that run's, exactly as measured.
double MedianWallTime(const std::vector<report::Sample>& samples) {
  std::vector<double> wall;
  wall.reserve(samples.size());
  for (const report::Sample& sample : samples) wall.push_back(sample.wall_s);
  return report::Median(std::move(wall));
}

void ApplyControls(const Options& options) {
  platform::ResetControls();
  platform::EnableControls(options.controls);
  platform::SetSpeed(options.speed);
}

// The making of the inputs that the next sample is about to sort (the
// shuffles, for the default input), timed alone on a scratch copy of the
// array from a copy of the random state: the sample then draws the very same
// numbers, at nearly the same moment, and the program's random stream is
// where it was.
report::Baseline TimeInputsAlone(std::vector<std::int32_t>& scratch, Preparation prepare) {
  const platform::RandomSource saved = platform::SaveRandom();
  const std::span<const std::int32_t> values = SortData.Values();
  std::copy(values.begin(), values.end(), scratch.begin());
  const ArrayView copy(scratch);
  const double cpu_start = platform::ReadThreadCpuClock();
  const double start_time = platform::ReadClock();
  for (std::int32_t repetition = 1; repetition <= REPEAT_COUNT; ++repetition) prepare(copy);
  const double end_time = platform::ReadClock();
  const double cpu_end = platform::ReadThreadCpuClock();
  platform::RestoreRandom(saved);
  return {std::fabs(end_time - start_time), cpu_end - cpu_start};
}

// Samples made only to be thrown away: caches, branch history and the clock
// speed settle on the work before it counts. They sort the array in place,
// so that the memory warmed is the array's own, and then the array and the
// random state are put back as they were: the counted samples sort what they
// would have sorted without them.
void WarmUp(const SortEntry& entry, std::int32_t samples, std::vector<std::int32_t>& scratch,
            Preparation prepare) {
  const platform::RandomSource saved = platform::SaveRandom();
  const std::span<const std::int32_t> values = SortData.Values();
  std::copy(values.begin(), values.end(), scratch.begin());
  for (std::int32_t sample = 0; sample < samples; ++sample) {
    for (std::int32_t repetition = 1; repetition <= REPEAT_COUNT; ++repetition) {
      prepare(SortData);
      CallRoutine(entry, SortData, ELEMENT_COUNT);
    }
  }
  for (std::int32_t i = 1; i <= ELEMENT_COUNT; ++i) {
    SortData[i] = scratch[static_cast<std::size_t>(i - 1)];
  }
  platform::RestoreRandom(saved);
}

}  // namespace

std::int32_t ShowPlotsFor(const std::vector<std::string>& args) {
  const std::string first = args.empty() ? std::string() : args.front();
  return LowerCased(first) == "-g" ? 0 : 1;
}

std::vector<report::Sample> TimeRepetitions(const SortEntry& entry, std::int32_t runs,
                                            Preparation prepare, std::int32_t warmup) {
  // Made before the first reading: nothing is allocated between the clocks.
  std::vector<report::Sample> samples(static_cast<std::size_t>(runs));
  std::vector<std::int32_t> scratch(static_cast<std::size_t>(ELEMENT_COUNT));
  if (warmup > 0) WarmUp(entry, warmup, scratch, prepare);
  // One run keeps its one pair of readings: its time is what it always was.
  const bool own_baselines = runs > 1 && HasRoutine(entry);
  for (report::Sample& sample : samples) {
    std::optional<report::Baseline> baseline;
    if (own_baselines) baseline = TimeInputsAlone(scratch, prepare);
    // The thread's processor time is read around the wall clock's readings,
    // which stay right around the work.
    const double cpu_start = platform::ReadThreadCpuClock();
    const double start_time = platform::ReadClock();
    for (std::int32_t repetition = 1; repetition <= REPEAT_COUNT; ++repetition) {
      prepare(SortData);
      CallRoutine(entry, SortData, ELEMENT_COUNT);
    }
    const double end_time = platform::ReadClock();
    const double cpu_end = platform::ReadThreadCpuClock();
    sample = {std::fabs(end_time - start_time), cpu_end - cpu_start, baseline};
  }
  return samples;
}

report::EntryTimes RunEntry(std::int32_t k, const RunPlan& plan) {
  const SortEntry& entry = EntryNumber(k);
  const Preparation prepare = PreparationOf(plan.input);
  const std::string_view label = entry.label;
  platform::ClearSkip();  // an `n` of the entry before ended that one's shown run
  platform::AnnounceEntryStarted(k);

  platform::LocateText(2 * k - 1, RESULTS_COLUMN);
  platform::PrintLine(label);
  FillArray(SortData);
  if (plan.input != Input::RANDOM) FillInput(plan.input, SortData, ELEMENT_COUNT);
  prepare(SortData);
  if (ShowPlots == 1) PlotArray(SortData, 0);

  ShowStatus("Sorting.........");
  PlotWhileSorting = 0;
  std::optional<OperationCounts> counts;
  if (plan.counts) counts = CountFirstSample(entry, prepare);
  platform::AnnounceTimedPhaseStarted();
  report::EntryTimes times{k, std::string(label), !HasRoutine(entry),
                           TimeRepetitions(entry, plan.runs, prepare, plan.warmup), counts};
  platform::AnnounceTimedPhaseEnded();
  platform::LocateText(2 * k, RESULTS_COLUMN);
  platform::PrintLine("  Elaps: " + FormatElapsed(MedianWallTime(times.samples)) + " s");

  ShowStatus("show Sorting....");
  PlotWhileSorting = 1;
  prepare(SortData);
  platform::AnnounceShownRunStarted(SortData.Values());
  CallRoutine(entry, SortData, ELEMENT_COUNT);
  if (ShowPlots == 1) MarkEndState();
  platform::AnnounceEntryEnded(k);
  return times;
}

int BenchmarkMain(const std::vector<std::string>& args) {
  const ParsedOptions parsed = ParseOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "sortbench: %s\n%s", parsed.error.c_str(), USAGE);
    return USAGE_STATUS;
  }
  const Options& options = parsed.options;
  RunReports reports(options);
  if (!reports.Prepare()) return 1;

  ApplyControls(options);
  ShowPlots = options.show_plots;
  platform::OpenScreen();
  std::vector<report::EntryTimes> times;
  const RunPlan plan{options.runs, options.input, options.WantsCounts(), options.warmup};
  for (std::int32_t k = 1; k <= options.last_entry; ++k) {
    // Entries before the first one shown run as with -g, so that each shown
    // entry sorts the very arrays of a whole run.
    ShowPlots = k < options.first_entry ? 0 : options.show_plots;
    times.push_back(RunEntry(k, plan));
    if (platform::QuitRequested()) return 0;  // Escape, q or the close button
  }
  ShowStatus("verdisch....");
  const int status = reports.Finish(std::move(times));
  platform::Pause(platform::WAIT_FOR_KEY);
  return status;
}

}  // namespace sortbench
