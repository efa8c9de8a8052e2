/*
 * Runs this program and another sortbench as child processes in alternating rounds and turns their
 * JSON exports into a change report, or compares two saved exports. AgainstMain checks the output
 * paths, fills AgainstSettings and calls CompareAgainst, which runs both sides each round in the
 * order ThisProgramFirst picks, through RunSide, keeping each entry's median per round and its
 * operation counts from the first round. Summary turns these into per-entry log ratios, a
 * Hodges-Lehmann change, a signed-rank interval and p, and DecideVerdicts marks them. Failures
 * travel as exceptions: ChildFailed is told on stderr with exit status 1, Interrupted ends the
 * program by the child's signal.
 */
#include "driver/against.hpp"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "data/sort_data.hpp"
#include "driver/benchmark.hpp"
#include "driver/sort_table.hpp"
#include "platform/os/child_process.hpp"
#include "platform/os/output_file.hpp"
#include "report/comparison.hpp"
#include "report/number_format.hpp"
#include "sorts/operation_counts.hpp"

namespace sortbench {
namespace {

constexpr const char* PROGRAM = "sortbench";
// The --runs each child gets when the user gave none.
constexpr std::int32_t DEFAULT_RUNS = 5;
// After the first child, a deadline is five times the longest child so far, at least 60 s: 20 s
// gives 100 s, 8 s gives 60 s.
constexpr double LATER_DEADLINE_FACTOR = 5;
constexpr double LEAST_LATER_DEADLINE_S = 60;
// Children open no window, whatever display there is.
const std::vector<std::string> CHILD_ENVIRONMENT = {"SDL_VIDEODRIVER=dummy"};

void Tell(const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", PROGRAM, line.c_str());
  std::fflush(stderr);
}

// One entry per SortTable entry in table order, flagged where the entry has no routine; the reader
// checks each export against it, so index e means the same entry on both sides.
std::vector<report::EntryTimes> ThisProgramsEntries() {
  std::vector<report::EntryTimes> entries;
  for (const SortEntry& entry : SortTable) {
    entries.push_back({entry.number, std::string(entry.label), !HasRoutine(entry), {}});
  }
  return entries;
}

// The child's first line on stderr that is not a warning or a note, to say
// in its own words why it failed (a usage text may follow it).
std::string FirstComplaint(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  std::string complaint;
  while (std::getline(file, line)) {
    if (line.empty() || line.find(": warning: ") != std::string::npos ||
        line.find(": no display available") != std::string::npos) {
      continue;
    }
    complaint = line;
    break;
  }
  // Cut to 200 characters plus "...", and control characters become spaces, so the complaint stays
  // on one line of the message.
  constexpr std::size_t MOST = 200;
  if (complaint.size() > MOST) complaint = complaint.substr(0, MOST) + "...";
  for (char& c : complaint) {
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  }
  return complaint;
}

struct Side {
  // A reference to the settings' string: a Side must not outlive the settings it was made from.
  const std::string& program;
  const char* name;  // in the files' names
};

// One child's run, its export read back. Throws platform::ChildFailed.
report::SavedRun RunSide(const Side& side, const AgainstSettings& settings,
                         const platform::PrivateFolder& folder, std::int32_t round,
                         double deadline_s, double& seconds) {
  // Named by round and side, as round3-other.json, so no two children of one comparison share a
  // file in the folder.
  const std::string stem = "round" + std::to_string(round) + "-" + side.name;
  const std::string export_path = folder.FileNamed(stem + ".json");
  const std::string output_path = folder.FileNamed(stem + ".out");
  const std::string error_path = folder.FileNamed(stem + ".err");
  // Every child runs with -g and writes an export; --warmup and --input are passed only when they
  // differ from the defaults, the input by its name.
  std::vector<std::string> argv = {
      side.program, "-g", "--runs", std::to_string(settings.runs), "--export-json", export_path};
  if (settings.warmup > 0) {
    argv.insert(argv.end(), {"--warmup", std::to_string(settings.warmup)});
  }
  if (settings.input != Input::RANDOM) {
    argv.insert(argv.end(), {"--input", std::string(InputName(settings.input))});
  }
  const platform::ChildEnding ending =
      platform::RunChild(argv, CHILD_ENVIRONMENT, output_path, error_path, deadline_s);
  // The child's duration goes back through seconds before any throw; CompareAgainst sets later
  // deadlines from it.
  seconds = ending.seconds;
  const std::string who = side.program + " (round " + std::to_string(round) + ")";
  using How = platform::ChildEnding::How;
  // Every ending but an exit becomes an exception: an interruption as Interrupted with its signal
  // number, the others as ChildFailed naming the program and the round.
  switch (ending.how) {
    case How::INTERRUPTED:
      throw Interrupted{ending.code};
    case How::NOT_STARTED:
      throw platform::ChildFailed("cannot run " + side.program + ": " + std::strerror(ending.code));
    case How::TIMED_OUT:
      throw platform::ChildFailed(who + " did not finish within " + report::Fixed(deadline_s, 0) +
                                  " s and was stopped");
    case How::SIGNALLED:
      throw platform::ChildFailed(who + " was ended by signal " + std::to_string(ending.code) +
                                  " (" + strsignal(ending.code) + ")");
    case How::EXITED:
      break;
  }
  // A non-zero status adds the child's own first complaint from its stderr file, when there is
  // one.
  if (ending.code != 0) {
    const std::string said = FirstComplaint(error_path);
    throw platform::ChildFailed(who + " failed with exit status " + std::to_string(ending.code) +
                                (said.empty() ? "" : ": " + said));
  }
  try {
    // The reader refuses any time that is not above zero, which no ratio
    // could take.
    report::SavedRun run =
        report::ReadSavedRun(export_path, REPEAT_COUNT, ELEMENT_COUNT, ThisProgramsEntries());
    // The files are removed only once the export has been read; a failing round leaves them in the
    // folder.
    for (const std::string* path : {&export_path, &output_path, &error_path})
      std::remove(path->c_str());
    return run;
  } catch (const report::CompareFailed& failure) {
    throw platform::ChildFailed(
        who + " wrote no export that this sortbench can compare: " + failure.what());
  }
}

// The smallest two-sided signed-rank p that the rounds can give, all of one
// sign, against what Holm needs of the first of the entries.
bool RoundsCanShowAChange(std::int32_t rounds, std::size_t entries) {
  // With r rounds all of one sign the smallest two-sided p is 2 * 2^-r, at 6 rounds 0.03125; Holm
  // tests the smallest p of all entries against SIGNIFICANCE divided by their number.
  return std::ldexp(2.0, -rounds) * static_cast<double>(entries) < report::SIGNIFICANCE;
}

std::int32_t RoundsForAChange(std::size_t entries) {
  // Counts up from MIN_ROUNDS until the test above passes; only the note in Summary uses it.
  std::int32_t rounds = MIN_ROUNDS;
  while (!RoundsCanShowAChange(rounds, entries)) ++rounds;
  return rounds;
}

// What one side's rounds gave: each entry's median of every round, and what
// its routine did, the same in every round (the counts of its first).
struct SideRounds {
  // medians[e][r] is entry e's median of round r.
  std::vector<std::vector<double>> medians;
  std::vector<std::optional<OperationCounts>> counts;
};

report::ChangeReport Summary(const AgainstSettings& settings, const SideRounds& this_side,
                             const SideRounds& other_side) {
  const std::vector<std::vector<double>>& this_medians = this_side.medians;
  const std::vector<std::vector<double>>& other_medians = other_side.medians;
  report::ChangeReport change;
  change.method = "rounds";
  change.before = settings.other_program;
  change.now = settings.this_program;
  change.before_column = "other ms";
  change.now_column = "this ms";
  change.threshold_percent = settings.threshold_percent;
  change.rounds = settings.rounds;
  change.runs = settings.runs;
  change.heading = "This sortbench against " + settings.other_program + ": " +
                   std::to_string(settings.rounds) + " rounds, each -g --runs " +
                   std::to_string(settings.runs) + " of both in turn (ABBA BAAB ...):";
  change.how_to_read =
      "ms: the median over the rounds of each round's median; change: of this one, the\n"
      "Hodges-Lehmann estimate of the rounds' ratios; interval: the exact Wilcoxon\n"
      "signed-rank 95 % interval; p: the signed-rank test, Holm-corrected over the entries.\n"
      "Faster or slower only where p < 0.05 and the interval lies beyond +-" +
      report::Fixed(settings.threshold_percent, 1) + " %.\n";
  const std::vector<report::EntryTimes> entries = ThisProgramsEntries();
  for (std::size_t e = 0; e < entries.size(); ++e) {
    std::vector<double> log_ratios;
    // Both sides hold one median per entry and round, as CompareAgainst pushes one for each side
    // every round, so the indices match.
    for (std::size_t r = 0; r < this_medians[e].size(); ++r) {
      // This side over the other: below zero means this program is faster, as 9 ms against 10 ms
      // gives log 0.9, about -0.105.
      log_ratios.push_back(std::log(this_medians[e][r] / other_medians[e][r]));
    }
    report::EntryComparison c;
    c.number = entries[e].number;
    c.label = entries[e].label;
    c.before_median_s = report::Median(other_medians[e]);
    c.now_median_s = report::Median(this_medians[e]);
    // The estimate and the interval's ends are found on the log scale, then turned back into
    // percent.
    c.change_percent = report::PercentOfLogRatio(report::HodgesLehmann(log_ratios));
    // Left unset when SignedRankInterval gives no interval.
    if (const std::optional<report::Interval> interval = report::SignedRankInterval(log_ratios)) {
      c.interval_percent = report::Interval{report::PercentOfLogRatio(interval->low),
                                            report::PercentOfLogRatio(interval->high)};
    }
    c.test.p = report::SignedRankP(log_ratios);
    // A count is exact: a changed one is the work's change, whatever the times say.
    c.work_change = report::WorkChange(other_side.counts[e], this_side.counts[e]);
    change.entries.push_back(c);
  }
  report::DecideVerdicts(change);
  // With too few rounds the report says so, and how many would be enough.
  if (!RoundsCanShowAChange(settings.rounds, entries.size())) {
    change.notes.push_back("With " + std::to_string(settings.rounds) +
                           " rounds no change can be clear over " + std::to_string(entries.size()) +
                           " entries; " + std::to_string(RoundsForAChange(entries.size())) +
                           " rounds are enough.");
  }
  return change;
}

std::string ThisProgramPath() {
  std::string path(4096, '\0');
  // readlink writes no terminating null and truncates silently, so a length that fills the whole
  // buffer is taken as a failure.
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
    throw platform::ChildFailed(std::string("cannot find this program's own file: ") +
                                std::strerror(errno));
  }
  path.resize(static_cast<std::size_t>(length));
  return path;
}

// Standard output may be a full disk or a reader gone away.
bool WriteToStdout(const std::string& text) {
  // Cleared so that a failure that sets no errno is told as EIO, not as an older error.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return true;
  }
  Tell(std::string("cannot write to standard output: ") + std::strerror(errno != 0 ? errno : EIO));
  return false;
}

// Checked before any child runs, so a bad export path fails at once and not after every round.
bool CheckOutputs(const Options& options) {
  try {
    for (const std::string* path :
         {&options.export_json, &options.export_csv, &options.export_markdown}) {
      if (!path->empty()) platform::CheckWritable(*path);
    }
  } catch (const std::exception& failure) {
    Tell(failure.what());
    return false;
  }
  return true;
}

// The table goes to standard output first; each export is written on its own, so one that fails is
// told and sets status 1 while the rest are still written.
int Report(const Options& options, const report::ChangeReport& change) {
  int status = WriteToStdout(report::ChangeTable(change)) ? 0 : 1;
  const std::pair<const std::string*, std::string (*)(const report::ChangeReport&)> outputs[] = {
      {&options.export_json, report::ChangeJsonDocument},
      {&options.export_csv, report::ChangeCsv},
      {&options.export_markdown, report::ChangeMarkdown},
  };
  for (const auto& [path, format] : outputs) {
    if (path->empty()) continue;
    try {
      platform::WriteWholeFile(*path, format(change));
    } catch (const std::exception& failure) {
      Tell(failure.what());
      status = 1;
    }
  }
  return status;
}

}  // namespace

// Even popcount puts this program first: rounds 0..3 have popcounts 0, 1, 1, 2, giving ABBA, and
// rounds 4..7 have 1, 2, 2, 3, giving BAAB, so over the rounds each side goes first equally often.
bool ThisProgramFirst(std::int32_t round) {
  return std::popcount(static_cast<std::uint32_t>(round)) % 2 == 0;
}

report::ChangeReport CompareAgainst(const AgainstSettings& settings) {
  const platform::PrivateFolder folder;
  const std::size_t entry_count = SortTable.size();
  SideRounds this_rounds{std::vector<std::vector<double>>(entry_count),
                         std::vector<std::optional<OperationCounts>>(entry_count)};
  // The other side starts from a copy of the same empty layout.
  SideRounds other_rounds = this_rounds;
  double longest_s = 0;
  const Side this_side{settings.this_program, "this"};
  const Side other_side{settings.other_program, "other"};
  for (std::int32_t round = 0; round < settings.rounds; ++round) {
    if (settings.before_round) settings.before_round(round + 1);
    const bool this_first = ThisProgramFirst(round);
    for (const Side* side :
         {this_first ? &this_side : &other_side, this_first ? &other_side : &this_side}) {
      // A deadline given by the user wins; before any child has finished it is
      // FIRST_DEADLINE_PER_RUN_S for each run and warm-up, at least LEAST_FIRST_DEADLINE_S; after
      // that it follows the longest child.
      const double deadline_s =
          settings.child_deadline_s > 0 ? settings.child_deadline_s
          : longest_s > 0 ? std::max(LEAST_LATER_DEADLINE_S, LATER_DEADLINE_FACTOR * longest_s)
                          : std::max(LEAST_FIRST_DEADLINE_S,
                                     FIRST_DEADLINE_PER_RUN_S * (settings.runs + settings.warmup));
      double seconds = 0;
      const report::SavedRun run = RunSide(*side, settings, folder, round + 1, deadline_s, seconds);
      // Kept over both sides, so the slower program sets the deadlines of later children.
      longest_s = std::max(longest_s, seconds);
      SideRounds& rounds = side == &this_side ? this_rounds : other_rounds;
      for (std::size_t e = 0; e < entry_count; ++e) {
        rounds.medians[e].push_back(report::Median(run.entries[e].wall_s));
        // Taken from the first round only, since a routine's counts are the same in every round.
        if (round == 0) rounds.counts[e] = run.entries[e].counts;
      }
    }
  }
  return Summary(settings, this_rounds, other_rounds);
}

int AgainstMain(const Options& options) {
  if (!CheckOutputs(options)) return 1;
  AgainstSettings settings;
  settings.other_program = options.against;
  settings.rounds = options.rounds;
  settings.runs = options.runs_given ? options.runs : DEFAULT_RUNS;
  settings.warmup = options.warmup;
  settings.input = options.input;
  settings.threshold_percent = options.threshold_percent;
  // Decides whether the round line is rewritten in place or printed a line at a time.
  const bool terminal = isatty(STDERR_FILENO) == 1;
  settings.before_round = [&](std::int32_t round) {
    // On a terminal the line is rewritten in place; elsewhere a line a round.
    std::fprintf(stderr, "%s%s: round %d of %d%s", terminal ? "\r" : "", PROGRAM, round,
                 settings.rounds, terminal ? "" : "\n");
    std::fflush(stderr);
  };
  report::ChangeReport change;
  try {
    settings.this_program = ThisProgramPath();
    change = CompareAgainst(settings);
  } catch (const Interrupted& interrupted) {
    // A child interrupted by a signal ends this program by that signal.
    platform::EndBySignal(interrupted.signal_number);
  } catch (const platform::ChildFailed& failure) {
    if (terminal) std::fputc('\n', stderr);
    Tell(failure.what());
    return 1;
  }
  if (terminal) std::fputc('\n', stderr);
  return Report(options, change);
}

// Compares two saved exports, read as RunSide reads a child's; a file that does not match or a
// failed comparison is told, with status 1.
int CompareFilesMain(const Options& options) {
  if (!CheckOutputs(options)) return 1;
  report::ChangeReport change;
  try {
    const report::SavedRun first =
        report::ReadSavedRun(options.compare, REPEAT_COUNT, ELEMENT_COUNT, ThisProgramsEntries());
    const report::SavedRun second = report::ReadSavedRun(options.compare_second, REPEAT_COUNT,
                                                         ELEMENT_COUNT, ThisProgramsEntries());
    // The second file's input is checked against the first's before any comparison is made.
    report::CheckSameInput(first, second.input);
    change = report::CompareSaved(first, second, options.threshold_percent);
  } catch (const report::CompareFailed& failure) {
    Tell(failure.what());
    return 1;
  }
  return Report(options, change);
}

}  // namespace sortbench
