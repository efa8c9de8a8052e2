/*
 * Turns the command-line arguments into Options through tables: flags, options that name a file,
 * options with a reader of their own, and whole numbers within bounds; --runs and --threshold are
 * handled by name. ParseOptions walks the arguments once, matches the part before any '=' against
 * each table, takes the value after '=' or from the next argument, and stops at the first error.
 * Once all are read, CheckTogether tests the combinations, unless help, the version or the list of
 * inputs was asked for. AnswerWithoutRun turns those three requests into the text to print.
 */
#include "driver/options.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "driver/benchmark.hpp"
#include "driver/growth_options.hpp"
#include "driver/run_choices.hpp"

namespace sortbench {
namespace {

// Flags that take no value. A new one is a field of Options and a line here.
struct Flag {
  std::string_view name;
  // A pointer to member, so one loop sets whichever bool the matched name selects.
  bool Options::*field;
};
constexpr Flag FLAGS[] = {
    {"--sound", &Options::sound},
    {"--growth", &Options::growth},
    {"--controls", &Options::controls},
    {"--counts", &Options::counts},
    {"--help", &Options::help},
    {"--version", &Options::version},
};

// Options that name a file.
struct FileOption {
  std::string_view name;
  std::string Options::*field;
};
constexpr FileOption FILE_OPTIONS[] = {
    {"--export-json", &Options::export_json},
    {"--export-csv", &Options::export_csv},
    {"--export-markdown", &Options::export_markdown},
    {"--chart", &Options::chart},
    {"--compare", &Options::compare},
    {"--against", &Options::against},
};

// Options whose value a reader of its own checks and stores.
struct ValueOption {
  std::string_view name;
  std::string_view needs;  // what the message says is missing
  // Returns an empty string when the value was accepted and stored; otherwise its text is the
  // parse error.
  std::string (*read)(std::string_view value, Options& options);
};

std::string ReadSpeed(std::string_view value, Options& options) {
  std::string error;
  // The message returned is whatever ParseSpeed left in error; speed is stored only when a value
  // came back.
  if (const std::optional<double> speed = ParseSpeed(value, error)) {
    options.speed = *speed;
  }
  return error;
}

std::string ReadEntries(std::string_view value, Options& options) {
  std::string error;
  // first_entry and last_entry are set together from one range, or not at all.
  if (const std::optional<EntryRange> range = ParseEntryRange(value, error)) {
    options.first_entry = range->first;
    options.last_entry = range->last;
  }
  return error;
}

// "random, ascending, ...": every name --input takes.
std::string InputNames() {
  std::string names;
  for (const Input input : ALL_INPUTS) {
    // The separator goes before every name but the first, giving "a, b, c".
    names += (names.empty() ? "" : ", ") + std::string(InputName(input));
  }
  return names;
}

std::string ReadInput(std::string_view value, Options& options) {
  // "help" is tested before the input names; it chooses no input, but asks for the list that
  // AnswerWithoutRun prints.
  if (value == "help") {
    options.input_help = true;
    return {};
  }
  const std::optional<Input> input = InputNamed(value);
  if (!input) return "--input takes one of " + InputNames() + " (see --input help), not " + Quoted(value);
  options.input = *input;
  return {};
}

constexpr ValueOption VALUE_OPTIONS[] = {
    {"--sizes", "a LIST of sizes", ReadGrowthSizes},
    {"--budget", "SECONDS", ReadGrowthBudget},
    {"--input", "a NAME", ReadInput},
    {"--speed", "a value", ReadSpeed},
    {"--entries", "a value", ReadEntries},
};

// Options that take a whole number within bounds.
struct NumberOption {
  std::string_view name;
  std::int32_t Options::*field;
  // The bounds are inclusive: least and most are both accepted.
  std::int32_t least;
  std::int32_t most;
};
constexpr NumberOption NUMBER_OPTIONS[] = {
    {"--warmup", &Options::warmup, 0, MAX_WARMUP},
    {"--rounds", &Options::rounds, MIN_ROUNDS, MAX_ROUNDS},
};

constexpr std::string_view THRESHOLD = "--threshold";
constexpr double MAX_THRESHOLD_PERCENT = 50;

constexpr std::string_view RUNS = "--runs";
constexpr std::string_view END_OF_OPTIONS = "--";

// Plain decimal digits, at most four of them.
std::optional<std::int32_t> WholeNumber(std::string_view text) {
  // Four digits cap the value at 9999, so the int32 cannot overflow; the caller checks each
  // option's own bounds. An empty text, a sign or a space gives nothing.
  if (text.empty() || text.size() > 4) return std::nullopt;
  std::int32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  // The size test comes first, so substr never gets an offset past the end.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Checks that concern more than one option, once all are read.
std::string CheckTogether(const Options& options) {
  // The growth checks come first, so their message is the one given when several apply.
  if (std::string growth = CheckGrowthTogether(options); !growth.empty()) return growth;
  // Leaving out the last entries clashes with anything WantsStatistics counts, such as --runs 2 or
  // any export.
  if (options.last_entry < ENTRY_COUNT && options.WantsStatistics()) {
    return "--entries " + std::to_string(options.first_entry) + "-" +
           std::to_string(options.last_entry) +
           " leaves entries out, and the statistics and exports need every entry's times";
  }
  if (!options.against.empty()) {
    if (!options.compare.empty()) {
      return "--against and --compare are two ways to compare: choose one";
    }
    if (!options.chart.empty()) return "--against makes no run of its own to draw with --chart";
  } else if (options.rounds_given) {
    return "--rounds counts the rounds of --against (see --help)";
  }
  // With a second file, --compare reads two exports and times nothing.
  if (!options.compare_second.empty() && (options.runs_given || options.warmup > 0 ||
                                          !options.chart.empty())) {
    return "--compare with two files makes no run: --runs, --warmup and --chart have "
           "nothing to do";
  }
  if (!options.chart.empty() && !EndsWith(options.chart, ".svg")) {
    return "--chart writes an SVG picture: its FILE must end in .svg, not " +
           Quoted(options.chart);
  }
  // Every pair is compared once: four outputs make six comparisons. A pair of empty paths never
  // counts, because the first of the two must be non-empty.
  const std::string* files[] = {&options.export_json, &options.export_csv,
                                &options.export_markdown, &options.chart};
  for (std::size_t i = 0; i < std::size(files); ++i) {
    for (std::size_t j = i + 1; j < std::size(files); ++j) {
      if (!files[i]->empty() && *files[i] == *files[j]) {
        return "two outputs would both go to " + Quoted(*files[i]) + " (see --help)";
      }
    }
  }
  return {};
}

}  // namespace

// Statistics bring the counts with them, so --counts need not be given too.
bool Options::WantsCounts() const { return counts || WantsStatistics(); }

bool Options::WantsStatistics() const {
  // Each of these needs every entry's times, which is why CheckTogether forbids leaving entries
  // out with any of them.
  return runs > 1 || !export_json.empty() || !export_csv.empty() || !export_markdown.empty() ||
         !chart.empty() || !compare.empty();
}

const char* const USAGE =
    "usage: sortbench [-g] [--controls] [--speed F] [--entries A-B] [--sound]\n"
    "                 [--runs N] [--warmup N] [--export-json FILE]\n"
    "                 [--export-csv FILE] [--export-markdown FILE] [--chart FILE.svg]\n"
    "                 [--compare FILE.json [OTHER.json]] [--threshold PERCENT]\n"
    "                 [--counts] [--input NAME]\n"
    "       sortbench --against PROGRAM [--rounds R] [--runs N] [--threshold PERCENT]\n"
    "       sortbench --growth [--sizes LIST] [--budget SECONDS] [--input NAME]\n"
    "                 [--export-json FILE] [--export-csv FILE] [--chart FILE.svg]\n"
    "Times twelve sorting methods on the same 460 numbers, then shows each of them\n"
    "at work in a window.\n"
    "  -g                      times only, no plots and no pauses (first argument only)\n"
    "  --controls              keys for the run: Space pauses and goes on, Right (or .)\n"
    "                          steps while paused, + and - double and halve the speed,\n"
    "                          n ends the entry's animation, Escape, q or closing the\n"
    "                          window end the program\n"
    "  --speed F               every pause of the animation divided by F, 0.1 to 10\n"
    "                          (default 1)\n"
    "  --entries A-B           show entries A to B only, 1 <= A <= B <= 13: those before\n"
    "                          A are timed unshown, those after B left out\n"
    "  --sound                 play each picture: the values it changed, pitch rising\n"
    "                          with the value, and a sweep over each sorted array\n"
    "  --runs N                time each entry N times in a row, 1 to 1000 (default 1);\n"
    "                          the Elaps lines show the median, and a table of\n"
    "                          statistics follows on standard output; each sample's\n"
    "                          shuffles are also timed alone, for its net time\n"
    "  --warmup N              time N samples of each entry first and throw them away,\n"
    "                          0 to 100 (default 0)\n"
    "  --export-json FILE      every time measured, its statistics and the machine's\n"
    "                          details, as JSON\n"
    "  --export-csv FILE       the statistics, an entry a row, as CSV\n"
    "  --export-markdown FILE  the statistics as a Markdown table\n"
    "  --chart FILE.svg        a bar chart of the sorts' own times, as SVG\n"
    "  --compare FILE.json     this run against an earlier --export-json: the change\n"
    "                          of each median and whether it is clear, or \"not\n"
    "                          comparable\" when the machine was not alike in both;\n"
    "                          with OTHER.json, OTHER against FILE, without a run\n"
    "  --against PROGRAM       this sortbench against another build PROGRAM, now: R\n"
    "                          rounds, each running both with -g --runs N (default 5)\n"
    "                          in turn; the change of each entry with its 95 % interval\n"
    "  --rounds R              rounds of --against, 2 to 100 (default 10)\n"
    "  --threshold PERCENT     changes smaller than this are never called faster or\n"
    "                          slower, 0 to 50 (default 2)\n"
    "  --counts                after the entries, what each method did: comparisons,\n"
    "                          exchanges and writes per sort, its working memory\n"
    "  --input NAME            what every entry sorts (default random); --input help\n"
    "                          lists the inputs\n"
    "  --growth                no window: how each sort's time and counts grow\n"
    "                          with n, fitted against n, n lg n, n^1.5 and n^2; a\n"
    "                          table on stdout, the exports and a log-log chart\n"
    "  --sizes LIST            --growth's sizes, e.g. 100,1000,10000: 2 to 1048576\n"
    "                          (default 16,32,...,65536)\n"
    "  --budget SECONDS        a sort stops growing once one sort takes longer\n"
    "                          (default 0.25)\n"
    "  --help                  show this text\n"
    "  --version               show the version\n";

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  Options& options = parsed.options;
  // -g is looked for in the whole list before the loop; inside it, a later argument that would
  // turn the plots off on its own only sets late_minus_g, for a warning.
  options.show_plots = ShowPlotsFor(args);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Everything after "--" is ignored, options included.
    if (arg == END_OF_OPTIONS) break;
    if (i > 0 && options.show_plots != 0 && ShowPlotsFor({args[i]}) == 0) {
      options.late_minus_g = true;
    }
    // Arguments not starting with "--", such as -g or a plain word, are skipped here.
    if (!arg.starts_with("--")) continue;
    const std::size_t equals = arg.find('=');
    // With no '=', substr up to npos takes the whole argument as the name.
    const std::string_view name = arg.substr(0, equals);

    bool known = false;
    // A flag given a value, as "--sound=1", is an error rather than being ignored.
    for (const Flag& flag : FLAGS) {
      if (name != flag.name) continue;
      if (equals != std::string_view::npos) {
        parsed.error = std::string(name) + " takes no value (see --help)";
        return parsed;
      }
      options.*flag.field = true;
      known = true;
    }
    if (known) continue;

    const FileOption* file_option = nullptr;
    // Each table is searched to its end; no name appears in two tables, so at most one of the
    // three pointers is set.
    for (const FileOption& candidate : FILE_OPTIONS) {
      if (name == candidate.name) file_option = &candidate;
    }
    const ValueOption* value_option = nullptr;
    for (const ValueOption& candidate : VALUE_OPTIONS) {
      if (name == candidate.name) value_option = &candidate;
    }
    const NumberOption* number_option = nullptr;
    for (const NumberOption& candidate : NUMBER_OPTIONS) {
      if (name == candidate.name) number_option = &candidate;
    }
    // --runs and --threshold are in no table, so they are let through by name.
    if (file_option == nullptr && value_option == nullptr && number_option == nullptr &&
        name != RUNS && name != THRESHOLD) {
      parsed.error = "unknown option " + Quoted(arg) + " (see --help)";
      return parsed;
    }
    // The value follows as "=VALUE" or as the next argument, which must not
    // look like another option.
    std::string value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
      value = args[++i];
    } else {
      // The message names what the option expects: the table's text for options with a reader, a
      // FILE, or a number for --runs, --threshold and the number options.
      const std::string needs = value_option != nullptr ? std::string(value_option->needs)
                                : file_option != nullptr ? "a FILE"
                                                         : "a number";
      parsed.error = std::string(name) + " needs " + needs + " (see --help)";
      return parsed;
    }
    if (value_option != nullptr) {
      // The reader's message becomes the parse error; an empty one means the value was stored and
      // parsing goes on.
      parsed.error = value_option->read(value, options);
      if (!parsed.error.empty()) return parsed;
      continue;
    }
    if (file_option != nullptr) {
      // "--chart=" gives an empty value, which is refused here.
      if (value.empty()) {
        parsed.error = std::string(name) + " needs a FILE, not an empty name (see --help)";
        return parsed;
      }
      options.*file_option->field = value;
      // A second export to compare with follows as a plain argument.
      if (name == "--compare" && equals == std::string_view::npos && i + 1 < args.size() &&
          !args[i + 1].starts_with("-") && EndsWith(args[i + 1], ".json")) {
        options.compare_second = args[++i];
      }
      continue;
    }
    if (number_option != nullptr) {
      const std::optional<std::int32_t> number = WholeNumber(value);
      if (!number || *number < number_option->least || *number > number_option->most) {
        parsed.error = std::string(name) + " takes a whole number from " +
                       std::to_string(number_option->least) + " to " +
                       std::to_string(number_option->most) + ", not " + Quoted(value);
        return parsed;
      }
      options.*number_option->field = *number;
      // CheckTogether tests rounds_given, not the value, to refuse --rounds without --against.
      if (name == "--rounds") options.rounds_given = true;
      continue;
    }
    if (name == THRESHOLD) {
      // A whole part first, as "0.5": a bare ".5" is too easily a typo.
      const std::optional<double> percent = PlainDecimal(value, 4, 3);
      // ".5" is refused by the starts_with test even where PlainDecimal would accept it; the upper
      // bound of 50 is checked here.
      if (!percent || value.starts_with('.') || *percent > MAX_THRESHOLD_PERCENT) {
        parsed.error = "--threshold takes a percentage from 0 to 50, as 2 or 1.5, not " +
                       Quoted(value);
        return parsed;
      }
      options.threshold_percent = *percent;
      continue;
    }
    // Only --runs reaches this point: every other name has continued or returned above.
    const std::optional<std::int32_t> runs = WholeNumber(value);
    if (!runs || *runs < 1 || *runs > MAX_RUNS) {
      parsed.error = "--runs takes a whole number from 1 to 1000, not " + Quoted(value);
      return parsed;
    }
    options.runs = *runs;
    // runs_given lets CheckTogether refuse --runs with two compare files even when it is written
    // as --runs 1.
    options.runs_given = true;
  }
  // Help, the version and the input list skip the combination checks, so asking for them never
  // fails on a clash.
  if (options.help || options.version || options.input_help) return parsed;
  parsed.error = CheckTogether(options);
  return parsed;
}

std::string AnswerWithoutRun(const Options& options, const std::string& version) {
  // When several are asked for, help comes before the input list, and the input list before the
  // version.
  if (options.help) return USAGE;
  if (options.input_help) return "The inputs of --input NAME, at 460 elements:\n" + InputList();
  if (options.version) return "sortbench " + version + "\n";
  return "";
}

}  // namespace sortbench
