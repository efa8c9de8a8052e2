#include "driver/benchmark.hpp"

#include <cmath>

#include "data/plot.hpp"
#include "data/sort_data.hpp"
#include "driver/format_elapsed.hpp"
#include "driver/sort_table.hpp"
#include "platform/application.hpp"
#include "platform/clock.hpp"
#include "platform/pause.hpp"
#include "platform/run_events.hpp"
#include "platform/screen.hpp"
#include "platform/text.hpp"

namespace sortbench {
namespace {

constexpr int RESULTS_COLUMN = 59;
constexpr int STATUS_ROW = 30;
constexpr int STATUS_COLUMN = 60;
constexpr std::int32_t END_STATE_PAUSE_MS = 500;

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
  platform::AnnounceEndStateMarked(SortData.Values(), END_STATE_PAUSE_MS);
  platform::Pause(END_STATE_PAUSE_MS);
}

}  // namespace

std::int32_t ShowPlotsFor(const std::vector<std::string>& args) {
  const std::string first = args.empty() ? std::string() : args.front();
  return LowerCased(first) == "-g" ? 0 : 1;
}

void RunEntry(std::int32_t k) {
  const SortEntry& entry = EntryNumber(k);
  const std::string_view label = entry.label;
  platform::AnnounceEntryStarted(k);

  platform::LocateText(2 * k - 1, RESULTS_COLUMN);
  platform::PrintLine(label);
  FillArray(SortData);
  ShuffleArray(SortData);
  if (ShowPlots == 1) PlotArray(SortData, 0);

  ShowStatus("Sorting.........");
  PlotWhileSorting = 0;
  platform::AnnounceTimedPhaseStarted();
  const double start_time = platform::ReadClock();
  for (std::int32_t repetition = 1; repetition <= REPEAT_COUNT; ++repetition) {
    ShuffleArray(SortData);
    CallRoutine(entry, SortData, ELEMENT_COUNT);
  }
  const double end_time = platform::ReadClock();
  platform::AnnounceTimedPhaseEnded();
  platform::LocateText(2 * k, RESULTS_COLUMN);
  platform::PrintLine("  Elaps: " + FormatElapsed(std::fabs(end_time - start_time)) + " s");

  ShowStatus("show Sorting....");
  PlotWhileSorting = 1;
  ShuffleArray(SortData);
  platform::AnnounceShownRunStarted(SortData.Values());
  CallRoutine(entry, SortData, ELEMENT_COUNT);
  if (ShowPlots == 1) MarkEndState();
  platform::AnnounceEntryEnded(k);
}

int BenchmarkMain(const std::vector<std::string>& args) {
  ShowPlots = ShowPlotsFor(args);
  platform::OpenScreen();
  for (std::int32_t k = 1; k <= ENTRY_COUNT; ++k) RunEntry(k);
  ShowStatus("verdisch....");
  platform::Pause(platform::WAIT_FOR_KEY);
  return 0;
}

}  // namespace sortbench
