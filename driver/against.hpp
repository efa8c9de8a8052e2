#pragma once
// --against: this sortbench and another build of it, run in turn on this
// machine now, round after round, each as a child that times every entry
// and saves its export; the change of each entry from the rounds' paired
// ratios, so that the machine's drift between rounds falls out.
#include <cstdint>
#include <functional>
#include <string>

#include "data/inputs.hpp"
#include "driver/options.hpp"
#include "report/change_report.hpp"

namespace sortbench {

// Whether this program runs first in round (from 0): ABBA BAAB ..., the
// Thue-Morse order, under which a steady drift (and a bend in it) weighs on
// both programs alike.
bool ThisProgramFirst(std::int32_t round);

struct AgainstSettings {
  std::string this_program;
  std::string other_program;
  std::int32_t rounds = 10;
  std::int32_t runs = 5;    // --runs of each child
  std::int32_t warmup = 0;  // --warmup of each child, given only when above 0
  Input input = Input::RANDOM;  // --input of each child, given only when not random
  double threshold_percent = 2;
  // A child still running after this is killed. 0: the first child has
  // FIRST_DEADLINE_PER_RUN_S per run (LEAST_FIRST_DEADLINE_S at least), and
  // each later one five times the longest before it, at least a minute.
  double child_deadline_s = 0;
  std::function<void(std::int32_t round)> before_round;  // from 1
};

inline constexpr double FIRST_DEADLINE_PER_RUN_S = 60;
// And at least this: a build with sanitizers on a busy machine takes more
// than a minute for one run, while a hung child is still found in minutes.
inline constexpr double LEAST_FIRST_DEADLINE_S = 300;

// Thrown when the program is asked to end (hang-up, Ctrl-C, TERM) while a
// child runs: the child is gone, and the program ends by the signal once
// the temporary files are.
struct Interrupted {
  int signal_number;
};

// The comparison, or platform::ChildFailed (one line naming the program and
// what happened) when a child fails, hangs, or writes no export of
// sortbench's, or Interrupted. Whichever, no temporary file is left.
report::ChangeReport CompareAgainst(const AgainstSettings& settings);

// The --against mode: a progress line on stderr each round, the table on
// stdout, the exports asked for. Returns the exit status.
int AgainstMain(const Options& options);

// --compare FILE OTHER: OTHER against FILE, without a run. Returns the exit
// status.
int CompareFilesMain(const Options& options);

}  // namespace sortbench
