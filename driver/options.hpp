#pragma once
// sortbench's command line. The first argument alone decides the plots, as it
// always did; arguments that begin with "--" are the options below, wherever
// they stand; every other argument is looked at no further.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/inputs.hpp"

namespace sortbench {

inline constexpr std::int32_t MAX_RUNS = 1000;
inline constexpr std::int32_t MAX_WARMUP = 100;
inline constexpr std::int32_t MIN_ROUNDS = 2;
inline constexpr std::int32_t MAX_ROUNDS = 100;

struct Options {
  std::int32_t show_plots = 1;  // 0 when the first argument is -g
  std::int32_t runs = 1;        // timed phases per entry
  // Empty when not asked for.
  std::string export_json;
  std::string export_csv;
  std::string export_markdown;
  std::string chart;
  std::string compare;
  std::string compare_second;  // with compare: a second export, compared without a run
  std::string against;         // another sortbench program to compare with
  std::int32_t warmup = 0;     // samples thrown away before the counted ones
  std::int32_t rounds = 10;    // of --against
  double threshold_percent = 2;  // changes within it are never faster or slower
  bool runs_given = false;
  bool rounds_given = false;
  bool sound = false;  // the pictures played on the sound device
  // --growth and its settings, unset when not given (see driver/growth_options.hpp).
  bool growth = false;
  std::optional<std::vector<std::int32_t>> sizes;
  std::optional<double> budget_s;
  bool controls = false;  // the keys pause, step, change the speed, skip, quit
  double speed = 1.0;     // every pause of the animation divided by it
  int first_entry = 1;    // the entries shown (--entries A-B); those before
  int last_entry = 13;    // it run unshown, those after it not at all
  bool late_minus_g = false;  // a -g that is not the first argument, which keeps the plots
  bool counts = false;  // the table of what each method did, after the entries
  Input input = Input::RANDOM;  // what every entry sorts (with --growth, scaled to n)
  bool input_help = false;      // --input help: the list of inputs
  bool help = false;
  bool version = false;

  // Whether the run ends with the table of statistics on stdout, after
  // warnings about a noisy machine before it starts.
  bool WantsStatistics() const;
  // Whether each entry's routine is counted too: for --counts, and for every
  // report of statistics, which shows the counts beside the times.
  bool WantsCounts() const;
};

struct ParsedOptions {
  Options options;
  std::string error;  // one line without the program's name; empty when all is well
};

// args are the arguments after the program name.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

extern const char* const USAGE;

// What --help, --input help and --version print and the program then ends
// on, with version the program's own; empty where the options ask for more.
std::string AnswerWithoutRun(const Options& options, const std::string& version);

}  // namespace sortbench
