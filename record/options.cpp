/*
 * Parses sortbench-record's command line in two steps. ParseOptions handles the flags, keeps each
 * valued option's raw text in a Given and gathers the operands; the single operand's ending then
 * chooses the format, along with the GIF defaults. Apply checks every value against its range and
 * against that format before writing it into Options. The format has to be known before Apply, so
 * that a given --fps or --scale replaces the GIF defaults and the GIF and sound-alone rules can be
 * checked.
 */
#include "record/options.hpp"

#include <optional>
#include <string_view>

#include "driver/run_choices.hpp"

namespace record {
namespace {

using sortbench::Quoted;

// These ranges are the ones USAGE and Apply's messages state.
constexpr int MIN_FPS = 1;
constexpr int MAX_FPS = 120;
constexpr int MIN_SCALE = 1;
constexpr int MAX_SCALE = 8;
// Seconds accepts 3600 itself but nothing beyond it.
constexpr std::int64_t MAX_TAIL_S = 3600;
constexpr int GIF_DEFAULT_FPS = 25;
constexpr int GIF_DEFAULT_SCALE = 1;

// Plain decimal digits only: no sign, no spaces, no hex, at most 9 digits.
std::optional<int> WholeNumber(std::string_view text) {
  // With 9 digits at most, the value stays at or below 999,999,999, which fits in an int.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Leading zeros are accepted: "042" gives 42.
    value = value * 10 + (c - '0');
  }
  return value;
}

// Seconds as digits with an optional fraction ("3", "0.5", "2.25"), kept to
// the nanosecond; a leading minus is reported on its own.
std::optional<std::int64_t> Seconds(std::string_view text) {
  // Without a dot, the whole text is the whole part and the fraction is empty.
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction =
      dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  // Both an empty text and a lone "." are refused, while ".5" is accepted.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  // A dot must have digits after it, so "3." is refused.
  if (dot != std::string_view::npos && fraction.empty()) return std::nullopt;
  std::int64_t seconds = 0;
  if (!whole.empty()) {
    const std::optional<int> w = WholeNumber(whole);
    if (!w) return std::nullopt;
    seconds = *w;
  }
  std::int64_t nanoseconds = 0;
  std::int64_t unit = 100'000'000;
  for (const char c : fraction) {
    if (c < '0' || c > '9') return std::nullopt;
    // "0.25" gives 2 × 100,000,000 + 5 × 10,000,000 = 250,000,000 ns; after the ninth digit unit
    // is 0, so later digits are checked but add nothing.
    nanoseconds += (c - '0') * unit;
    unit /= 10;
  }
  // "3600" and "3600.000" pass, while "3600.5" does not.
  if (seconds > MAX_TAIL_S || (seconds == MAX_TAIL_S && nanoseconds > 0)) return std::nullopt;
  return seconds * 1'000'000'000 + nanoseconds;
}

bool EndsWithCaseless(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = tail[i];
    // Only ASCII capitals are folded, so the suffix must be given in lower case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

// A dash and then no digit: "-5" and "-.5" are (negative) values, which
// the option itself refuses with its own words.
bool LooksLikeOption(std::string_view arg) {
  // A lone "-" is too short to count, and ParseOptions takes it as an operand.
  return arg.size() >= 2 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9') && arg[1] != '.';
}

struct Given {
  // An empty optional means the option was not given; a repeated option overwrites the value, so
  // the last one wins.
  std::optional<std::string> fps, scale, entries, tail, speed, input;
};

bool ParseEntries(const std::string& text, Options& options, std::string& error) {
  const std::optional<sortbench::EntryRange> range = sortbench::ParseEntryRange(text, error);
  if (!range) return false;
  options.first_entry = range->first;
  options.last_entry = range->last;
  return true;
}

bool Apply(const Given& given, Options& options, std::string& error) {
  const bool sound_alone = options.format == Format::WAV || options.format == Format::FLAC;
  // The first of --fps and --scale to be found is the one the message names.
  if (sound_alone && (given.fps || given.scale)) {
    error = std::string(given.fps ? "--fps" : "--scale") + " sets the video, and " +
            Quoted(options.output) + " holds the sound alone";
    return false;
  }
  if (options.sound && options.format == Format::GIF) {
    error = "a GIF has no sound: record to .mp4 for a video with sound, or to .wav or .flac "
            "for the sound alone";
    return false;
  }
  // A WAV or FLAC file always has sound, with or without --sound.
  if (sound_alone) options.sound = true;
  if (given.fps) {
    const std::optional<int> fps = WholeNumber(*given.fps);
    if (!fps || *fps < MIN_FPS || *fps > MAX_FPS) {
      error = "--fps takes a whole number from 1 to 120, not " + Quoted(*given.fps);
      return false;
    }
    // The GIF limit is checked only once the value is within the general range.
    if (options.format == Format::GIF && *fps > GIF_MAX_FPS) {
      error = "--fps " + *given.fps +
              " is too fast for a GIF, whose frames last at least 1/50 s: use at most 50";
      return false;
    }
    options.fps = *fps;
  }
  if (given.scale) {
    const std::optional<int> scale = WholeNumber(*given.scale);
    if (!scale || *scale < MIN_SCALE || *scale > MAX_SCALE) {
      error = "--scale takes a whole number from 1 to 8, not " + Quoted(*given.scale);
      return false;
    }
    options.scale = *scale;
  }
  // ParseEntryRange fills error when it fails.
  if (given.entries && !ParseEntries(*given.entries, options, error)) return false;
  if (given.speed) {
    const std::optional<double> speed = sortbench::ParseSpeed(*given.speed, error);
    if (!speed) return false;
    options.speed = *speed;
  }
  if (given.input) {
    const std::optional<sortbench::Input> input = sortbench::InputNamed(*given.input);
    if (!input) {
      std::string names;
      // For example, the names are listed as "a, b, c" in ALL_INPUTS order.
      for (const sortbench::Input each : sortbench::ALL_INPUTS) {
        names += (names.empty() ? "" : ", ") + std::string(sortbench::InputName(each));
      }
      error = "--input takes one of " + names + ", not " + Quoted(*given.input);
      return false;
    }
    options.input = *input;
  }
  if (given.tail) {
    // A leading minus gets its own message, where Seconds would only give the general one.
    if (!given.tail->empty() && given.tail->front() == '-') {
      error = "--tail must not be negative, not " + Quoted(*given.tail);
      return false;
    }
    const std::optional<std::int64_t> tail = Seconds(*given.tail);
    if (!tail) {
      error = "--tail takes seconds from 0 to 3600, such as 3 or 0.5, not " + Quoted(*given.tail);
      return false;
    }
    options.tail_ns = *tail;
  }
  return true;
}

}  // namespace

const char* const USAGE =
    "usage: sortbench-record [--sound] [--fps N] [--scale S] [--entries A-B]\n"
    "                        [--speed F] [--tail SECONDS] [--input NAME] OUTPUT\n"
    "Records a run of sortbench with its plots, without a window, to OUTPUT:\n"
    "an H.264 video (.mp4), an animated GIF (.gif), or its sound alone (.wav, .flac).\n"
    "  --sound          give the .mp4 the run's sound, as sortbench --sound plays it\n"
    "  --fps N          frames per second: 1 to 120 for .mp4 (default 60),\n"
    "                   1 to 50 for .gif (default 25)\n"
    "  --scale S        each screen pixel as an S x S block, 1 to 8\n"
    "                   (default 2 for .mp4, 1 for .gif)\n"
    "  --entries A-B    record entries A to B only, 1 <= A <= B <= 13 (default 1-13)\n"
    "  --speed F        every pause of the animation divided by F, 0.1 to 10\n"
    "                   (default 1): 2 records twice as fast, 0.5 half as fast\n"
    "  --tail SECONDS   how long the last picture stays after the last entry (default 3)\n"
    "  --input NAME     what every entry sorts, as sortbench --input NAME (default\n"
    "                   random; sortbench --input help lists them)\n"
    "  --help           show this text\n"
    "  --version        show the version\n";

bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  Given given;
  std::vector<std::string> operands;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Operands are everything after "--", an empty argument, a lone "-", and any argument that
    // does not start with a dash.
    if (options_ended || arg.empty() || arg[0] != '-' || arg == "-") {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // --help and --version return at once, so the arguments after them are never checked.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return true;
    }
    if (arg == "--version") {
      options.version = true;
      return true;
    }
    if (arg == "--sound") {
      options.sound = true;
      continue;
    }
    // "--fps=30" splits at the first '='; without an '=' the whole argument is the name.
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    std::optional<std::string>* slot = name == "--fps"       ? &given.fps
                                       : name == "--scale"   ? &given.scale
                                       : name == "--entries" ? &given.entries
                                       : name == "--tail"    ? &given.tail
                                       : name == "--speed"   ? &given.speed
                                       : name == "--input"   ? &given.input
                                                             : nullptr;
    if (slot == nullptr) {
      error = "unknown option " + Quoted(arg) + " (see --help)";
      return false;
    }
    if (equals != std::string::npos) {
      *slot = arg.substr(equals + 1);
    } else if (i + 1 < args.size() && !LooksLikeOption(args[i + 1])) {
      *slot = args[++i];
    } else if (i + 1 < args.size()) {
      // "--tail --fps 5": the value was left out, whatever comes after.
      error = name + " needs a value, and " + Quoted(args[i + 1]) +
              " is an option (see --help)";
      return false;
    } else {
      error = name + " needs a value (see --help)";
      return false;
    }
  }
  // There must be exactly one operand, which is the output file.
  if (operands.size() != 1) {
    error = operands.empty() ? "no OUTPUT file given (see --help)"
                             : "only one OUTPUT file may be given (see --help)";
    return false;
  }
  options.output = operands.front();
  // The ending is matched without regard to case, so "CLIP.MP4" is an MP4.
  if (EndsWithCaseless(options.output, ".mp4")) {
    options.format = Format::MP4;
  } else if (EndsWithCaseless(options.output, ".gif")) {
    options.format = Format::GIF;
    // These defaults come before Apply, so a given --fps or --scale replaces them.
    options.fps = GIF_DEFAULT_FPS;
    options.scale = GIF_DEFAULT_SCALE;
  } else if (EndsWithCaseless(options.output, ".wav")) {
    options.format = Format::WAV;
  } else if (EndsWithCaseless(options.output, ".flac")) {
    options.format = Format::FLAC;
  } else {
    error = "cannot tell the format of " + Quoted(options.output) +
            ": OUTPUT must end in .mp4 (H.264 video), .gif (animated GIF), or .wav or .flac "
            "(the sound alone)";
    return false;
  }
  return Apply(given, options, error);
}

}  // namespace record
