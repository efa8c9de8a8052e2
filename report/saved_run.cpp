// Reading a --compare file, which comes from outside: every field is checked
// before it is used, and nothing in it can make the program wait, run out of
// memory or stack, or print what the terminal would act on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

#include "report/comparison.hpp"
#include "report/json_format.hpp"
#include "report/number_format.hpp"
#include "report/printable.hpp"

namespace report {
namespace {

using nlohmann::json;

// An export nests four levels deep; the JSON library copies and compares
// values by recursion, so a deeper file is refused before it is parsed.
constexpr int MAX_NESTING = 32;

class Reader {
 public:
  explicit Reader(const std::string& path) : path_(path), shown_(Printable(path)) {}

  [[noreturn]] void Refuse(const std::string& why) const {
    throw CompareFailed("cannot compare with " + shown_ + ": " + why);
  }
  [[noreturn]] void NotAnExport(const std::string& why) const {
    Refuse("it is not a sortbench export (" + why + ")");
  }
  [[noreturn]] void CannotRead(int error) const {
    throw CompareFailed("cannot read " + shown_ + ": " + std::strerror(error));
  }

  std::string ReadText() const;
  json Parse(const std::string& text) const;

  // A whole number of the file as it is written, never wrapped: nothing when
  // it is no whole number or beyond 64 bits.
  static std::optional<std::int64_t> Whole(const json& value) {
    if (value.is_number_unsigned()) {
      const auto u = value.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return {};
      return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return {};
  }

  // object[key], a whole number from min to max.
  std::int64_t Number(const json& object, const char* key, std::int64_t min,
                      std::int64_t max) const {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) {
      NotAnExport(std::string("no whole number \"") + key + "\"");
    }
    const std::optional<std::int64_t> value = Whole(*found);
    if (!value || *value < min || *value > max) {
      NotAnExport(std::string("\"") + key + "\" is " + found->dump() + ", not from " +
                  std::to_string(min) + " to " + std::to_string(max));
    }
    return *value;
  }

  // object[key] when it is a string, else empty; read in place.
  static std::string Text(const json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get_ref<const std::string&>()
                                                        : std::string();
  }

  std::optional<LoadAverage> Load(const json& context, const char* key) const {
    const auto found = context.find(key);
    if (found == context.end() || found->is_null()) return {};
    LoadAverage load{};
    bool good = found->is_array() && found->size() == load.size();
    for (std::size_t i = 0; good && i < load.size(); ++i) {
      good = (*found)[i].is_number() && std::isfinite((*found)[i].get<double>()) &&
             (*found)[i].get<double>() >= 0;
      if (good) load[i] = (*found)[i].get<double>();
    }
    if (!good) NotAnExport(std::string("\"") + key + "\" is not three load averages");
    return load;
  }

  std::vector<double> Samples(const json& entry, const char* key, std::int64_t number,
                              bool (*good)(double), const char* must_be) const {
    const std::string which = "entry " + std::to_string(number);
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_array() || found->empty()) {
      NotAnExport(which + " has no " + key + " samples");
    }
    std::vector<double> samples;
    samples.reserve(found->size());
    for (const json& value : *found) {
      if (!value.is_number()) NotAnExport(which + " has a sample that is no number");
      const double sample = value.get<double>();
      if (!good(sample)) {
        NotAnExport(which + " has the " + key + " sample " + RoundTrip(sample) + ", " + must_be);
      }
      samples.push_back(sample);
    }
    return samples;
  }

  // An entry's counts: four whole numbers of zero or more, or null where the
  // run counted nothing.
  std::optional<sortbench::OperationCounts> Counts(const json& item) const {
    const auto counts = item.find("counts");
    if (counts == item.end() || counts->is_null()) return std::nullopt;
    if (!counts->is_object()) NotAnExport("an entry's counts are not an object");
    constexpr std::int64_t MOST = std::numeric_limits<std::int64_t>::max();
    return sortbench::OperationCounts{
        Number(*counts, "comparisons", 0, MOST), Number(*counts, "exchanges", 0, MOST),
        Number(*counts, "writes", 0, MOST), Number(*counts, "working_bytes", 0, MOST)};
  }

  SavedEntry Entry(const json& item, bool with_counts) const {
    if (!item.is_object()) NotAnExport("an entry is not an object");
    SavedEntry entry;
    entry.number = static_cast<std::int32_t>(
        Number(item, "number", 0, std::numeric_limits<std::int32_t>::max()));
    const auto label = item.find("label");
    if (label == item.end() || !label->is_string()) NotAnExport("an entry has no label");
    entry.label = label->get_ref<const std::string&>();
    // A time below the smallest normal double is no time that a clock read:
    // it would turn every ratio to it infinite.
    entry.wall_s = Samples(
        item, "wall_s", entry.number, [](double s) { return s > 0 && std::isnormal(s); },
        "not a time above zero");
    // A browser has no clock of a thread's processor time: its export's
    // cpu_s are all null, and the entry then has none.
    const auto cpu = item.find("cpu_s");
    const bool no_cpu = cpu != item.end() && cpu->is_array() && !cpu->empty() &&
                        std::all_of(cpu->begin(), cpu->end(), [](const json& v) { return v.is_null(); });
    if (!no_cpu) {
      entry.cpu_s = Samples(
          item, "cpu_s", entry.number, [](double s) { return std::isfinite(s) && s >= 0; },
          "not a time of zero or more");
    }
    if (with_counts) entry.counts = Counts(item);
    if (!no_cpu && entry.cpu_s.size() != entry.wall_s.size()) {
      NotAnExport("entry " + std::to_string(entry.number) + " has " +
                  std::to_string(entry.wall_s.size()) + " wall_s samples and " +
                  std::to_string(entry.cpu_s.size()) + " cpu_s");
    }
    return entry;
  }

  const std::string& path_;
  const std::string shown_;
};

// What a path that is no regular file, folder or pipe is, for the refusal.
const char* NotAFile(mode_t mode) {
  return S_ISCHR(mode) || S_ISBLK(mode) ? "it is a device, not a file" : "it is not a file";
}

std::string Reader::ReadText() const {
  // A device is not even opened: opening some of them acts (a tape rewinds).
  struct stat status{};
  if (::stat(path_.c_str(), &status) != 0) CannotRead(errno);
  if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode) && !S_ISFIFO(status.st_mode)) {
    Refuse(NotAFile(status.st_mode));
  }
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) CannotRead(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &status) != 0) CannotRead(errno);
  if (S_ISDIR(status.st_mode)) Refuse("it is a folder");
  if (S_ISREG(status.st_mode)) {
    if (static_cast<std::uintmax_t>(status.st_size) > SAVED_RUN_MAX_BYTES) {
      Refuse("it holds " + std::to_string(status.st_size) + " bytes, more than the " +
             std::to_string(SAVED_RUN_MAX_BYTES >> 20) + " MiB that any export stays within");
    }
  } else if (S_ISFIFO(status.st_mode)) {
    // A pipe with a writer (a shell's <(...)) is read to its end; one without
    // ends at once, for reads of a pipe that no one holds open return 0.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) CannotRead(errno);
  } else {
    Refuse(NotAFile(status.st_mode));
  }
  // The size a file claims is not trusted (those of /proc claim 0): the
  // bound holds for what is read.
  constexpr std::size_t CHUNK = 1 << 16;
  std::string text;
  for (std::size_t length = 0;;) {
    text.resize(length + CHUNK);
    const ssize_t got = ::read(fd, text.data() + length, CHUNK);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) CannotRead(errno);
    if (got == 0) {
      text.resize(length);
      break;
    }
    length += static_cast<std::size_t>(got);
    if (length > SAVED_RUN_MAX_BYTES) {
      Refuse("it holds more than the " + std::to_string(SAVED_RUN_MAX_BYTES >> 20) +
             " MiB that any export stays within");
    }
  }
  if (text.empty()) Refuse(S_ISFIFO(status.st_mode) ? "nothing was written to it" : "it is empty");
  return text;
}

json Reader::Parse(const std::string& text) const {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > MAX_NESTING) {
        NotAnExport("nested deeper than " + std::to_string(MAX_NESTING) + " levels");
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  try {
    return json::parse(text);
  } catch (const json::out_of_range&) {
    NotAnExport("a number beyond the range of a double");
  } catch (const json::exception&) {
    NotAnExport("not JSON");
  }
}

}  // namespace

SavedRun ReadSavedRun(const std::string& path, std::int32_t repeat_count,
                      std::int32_t element_count, const std::vector<EntryTimes>& entries) {
  const Reader reader(path);
  const json document = reader.Parse(reader.ReadText());
  if (!document.is_object() || Reader::Text(document, "format") != JSON_FORMAT_NAME) {
    reader.NotAnExport(std::string("no \"format\": \"") + JSON_FORMAT_NAME + "\"");
  }
  const auto version = document.find("format_version");
  if (version == document.end() || !version->is_number_integer()) {
    reader.NotAnExport("no whole number \"format_version\"");
  }
  // Version 1 differs only in what it lacks: the input and the counts.
  const std::optional<std::int64_t> format_version = Reader::Whole(*version);
  if (format_version != 1 && format_version != JSON_FORMAT_VERSION) {
    reader.Refuse("its format version is " + version->dump() + ", this sortbench reads versions 1 to " +
                  std::to_string(JSON_FORMAT_VERSION));
  }
  const auto context = document.find("context");
  if (context == document.end() || !context->is_object()) reader.NotAnExport("no context");

  constexpr std::int64_t MOST = std::numeric_limits<std::int64_t>::max();
  const std::int64_t saved_repeats = reader.Number(*context, "repeat_count", 0, MOST);
  const std::int64_t saved_elements = reader.Number(*context, "element_count", 0, MOST);
  if (saved_repeats != repeat_count || saved_elements != element_count) {
    reader.Refuse("it timed " + std::to_string(saved_repeats) + " sorts of " +
                  std::to_string(saved_elements) + " elements per run, this run " +
                  std::to_string(repeat_count) + " of " + std::to_string(element_count) +
                  " (REPEAT_COUNT and ELEMENT_COUNT must be the same)");
  }

  SavedRun saved;
  saved.path = path;
  saved.format_version = static_cast<std::int32_t>(*format_version);
  if (saved.format_version >= 2) {
    const auto input = context->find("input");
    if (input == context->end() || !input->is_string()) reader.NotAnExport("no input");
    saved.input = input->get_ref<const std::string&>();
  }
  saved.version = Reader::Text(*context, "version");
  saved.date = Reader::Text(*context, "date");
  saved.cpu_model = Reader::Text(*context, "cpu_model");
  saved.cores = static_cast<int>(
      reader.Number(*context, "cores", 0, std::numeric_limits<std::int32_t>::max()));
  saved.load_start = reader.Load(*context, "load_average_start");
  saved.load_end = reader.Load(*context, "load_average_end");
  const std::int64_t said_runs = reader.Number(*context, "runs", 1, MOST);

  const auto items = document.find("entries");
  if (items == document.end() || !items->is_array()) reader.NotAnExport("no entries");
  for (const json& item : *items) {
    saved.entries.push_back(reader.Entry(item, saved.format_version >= 2));
  }
  if (saved.entries.size() != entries.size()) {
    reader.Refuse("it holds " + std::to_string(saved.entries.size()) + " entries, this run " +
                  std::to_string(entries.size()));
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (saved.entries[i].number != entries[i].number || saved.entries[i].label != entries[i].label) {
      reader.Refuse("its entry " + std::to_string(saved.entries[i].number) + " is \"" +
                    Printable(saved.entries[i].label) + "\", this run's entry " +
                    std::to_string(entries[i].number) + " \"" + entries[i].label + "\"");
    }
  }
  // The samples are what is compared: the count the header gives must agree
  // with them, and every entry has as many.
  const std::size_t runs = saved.entries.empty() ? 0 : saved.entries.front().wall_s.size();
  for (const SavedEntry& entry : saved.entries) {
    if (entry.wall_s.size() != runs) {
      reader.NotAnExport("entry " + std::to_string(entry.number) + " has " +
                         std::to_string(entry.wall_s.size()) + " samples, entry " +
                         std::to_string(saved.entries.front().number) + " " +
                         std::to_string(runs));
    }
  }
  if (static_cast<std::uint64_t>(said_runs) != runs) {
    reader.NotAnExport("it says " + std::to_string(said_runs) + " runs, its entries hold " +
                       std::to_string(runs) + " samples each");
  }
  saved.runs = static_cast<std::int32_t>(said_runs);
  return saved;
}

}  // namespace report
