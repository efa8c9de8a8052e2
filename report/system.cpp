/*
 * Reads facts about the machine from text files at the paths in SystemFiles, and turns those
 * readings and a run's samples into warning lines. ReadSystem gathers the CPU model, governors,
 * load, tracer and kernel. NoiseWarnings and ProcessorShareWarning judge only values already
 * gathered, so they can be tested without the files. A file that cannot be read leaves its reading
 * empty, none or zero rather than failing the run.
 */
#include "report/system.hpp"

#include <sched.h>

#include <cmath>
#include <fstream>
#include <thread>
#include <set>
#include <sstream>

namespace report {
namespace {

// Per core: on 8 cores, a 1-minute load above 4 triggers a warning.
constexpr double LOAD_PER_CORE_LIMIT = 0.5;
constexpr double LEAST_PROCESSOR_SHARE = 0.9;
// Passed to CPU_ALLOC so that affinity masks wider than a fixed cpu_set_t still fit.
constexpr int MOST_PROCESSORS_ASKED = 4096;

// Returns none when the file cannot be opened or holds no line at all.
std::optional<std::string> FirstLine(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  if (!file || !std::getline(file, line)) return std::nullopt;
  return line;
}

// Only spaces and tabs are removed; text that is all blanks becomes empty.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The value of the first "key<tabs>: value" line of a /proc file.
std::optional<std::string> ProcField(const std::string& path, const std::string& key) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    const std::size_t colon = line.find(':');
    // The key is compared after trimming, so "model name\t: X" matches "model name".
    if (colon != std::string::npos && Trimmed(line.substr(0, colon)) == key) {
      return Trimmed(line.substr(colon + 1));
    }
  }
  return std::nullopt;
}

// Reads cpu0 to cpu(cores-1). The set drops duplicates and sorts, so four "powersave" cores give
// "powersave", while mixed ones give "performance,powersave".
std::optional<std::string> Governors(const std::string& cpu_folder, int cores) {
  std::set<std::string> found;
  for (int cpu = 0; cpu < cores; ++cpu) {
    const std::optional<std::string> governor = FirstLine(
        cpu_folder + "/cpu" + std::to_string(cpu) + "/cpufreq/scaling_governor");
    if (governor && !Trimmed(*governor).empty()) found.insert(Trimmed(*governor));
  }
  if (found.empty()) return std::nullopt;
  std::string joined;
  for (const std::string& governor : found) joined += (joined.empty() ? "" : ",") + governor;
  return joined;
}

std::string Number(double value) {
  std::ostringstream text;
  text.precision(2);
  text << std::fixed << value;
  return text.str();
}

// 0.874 becomes "87".
std::string WholePercent(double fraction) {
  return std::to_string(static_cast<long>(std::lround(100 * fraction)));
}

}  // namespace

// Needs three numbers in the first line; with fewer, the result is none.
std::optional<LoadAverage> ReadLoadAverage(const std::string& loadavg_path) {
  const std::optional<std::string> line = FirstLine(loadavg_path);
  if (!line) return std::nullopt;
  std::istringstream fields(*line);
  LoadAverage load{};
  if (!(fields >> load[0] >> load[1] >> load[2])) return std::nullopt;
  return load;
}

SystemReadings ReadSystem(const SystemFiles& files, int cores) {
  SystemReadings readings;
  readings.cpu_model = ProcField(files.cpuinfo, "model name").value_or("");
  readings.cores = cores;
  readings.governor = Governors(files.cpu_folder, cores);
  readings.load = ReadLoadAverage(files.loadavg);
  // A TracerPid that stoll cannot parse, or that overflows, is read as 0, the same as untraced.
  const std::optional<std::string> tracer = ProcField(files.status, "TracerPid");
  if (tracer) {
    try {
      readings.tracer_pid = std::stoll(*tracer);
    } catch (const std::exception&) {
      readings.tracer_pid = 0;
    }
  }
  // Type and release are joined by a space; the outer Trimmed drops that space when either one is
  // missing.
  const std::string type = Trimmed(FirstLine(files.kernel_type).value_or(""));
  const std::string release = Trimmed(FirstLine(files.kernel_release).value_or(""));
  readings.kernel = Trimmed(type + " " + release);
  return readings;
}

int ProcessorsAvailable() {
  // Sized for far more processors than a cpu_set_t holds.
  cpu_set_t* set = CPU_ALLOC(MOST_PROCESSORS_ASKED);
  const std::size_t size = CPU_ALLOC_SIZE(MOST_PROCESSORS_ASKED);
  int count = 0;
  // pid 0 means the calling thread. A failed call leaves count at 0, which falls back to the
  // online count, and that count can itself be 0.
  if (set != nullptr && sched_getaffinity(0, size, set) == 0) count = CPU_COUNT_S(size, set);
  if (set != nullptr) CPU_FREE(set);
  return count > 0 ? count : static_cast<int>(std::thread::hardware_concurrency());
}

std::optional<std::string> ProcessorShareWarning(const std::vector<EntryTimes>& entries) {
  double wall = 0;
  double cpu = 0;
  const EntryTimes* least = nullptr;
  double least_share = 1;
  for (const EntryTimes& entry : entries) {
    double entry_wall = 0;
    double entry_cpu = 0;
    for (const Sample& sample : entry.samples) {
      entry_wall += sample.wall_s;
      entry_cpu += sample.cpu_s;
    }
    wall += entry_wall;
    cpu += entry_cpu;
    // Entries with no wall time are skipped when looking for the lowest share.
    if (entry_wall > 0 && entry_cpu / entry_wall < least_share) {
      least_share = entry_cpu / entry_wall;
      least = &entry;
    }
  }
  // Returns no warning when no time was measured at all, so there are no shares to compare.
  if (!(wall > 0) || !(cpu > 0)) return std::nullopt;
  const double share = cpu / wall;
  if (share >= LEAST_PROCESSOR_SHARE && least_share >= LEAST_PROCESSOR_SHARE) return std::nullopt;
  // Reaching here, some entry's share is below 0.9, because the total is a wall-weighted mean of
  // the entries' shares. So least is always set.
  return "warning: the thread had the processor for " + WholePercent(share) +
         " % of the wall time of its samples (" + least->label + ": " + WholePercent(least_share) +
         " %): other work had it the rest of the time, so the times are longer than the "
         "sorts' own";
}

std::vector<std::string> NoiseWarnings(const SystemReadings& readings) {
  std::vector<std::string> warnings;
  // Any text other than exactly "performance" warns, including a joined mix such as
  // "performance,powersave".
  if (readings.governor && *readings.governor != "performance") {
    warnings.push_back("warning: the CPU frequency governor is " + *readings.governor +
                       ", not performance: the clock speed may change while the entries "
                       "are timed");
  }
  // The cores > 0 test keeps an unknown core count from turning every load into a warning.
  if (readings.load && readings.cores > 0 &&
      (*readings.load)[0] > LOAD_PER_CORE_LIMIT * readings.cores) {
    warnings.push_back("warning: the load average is " + Number((*readings.load)[0]) + " on " +
                       std::to_string(readings.cores) +
                       (readings.cores == 1 ? " core" : " cores") +
                       ": other work shares the processors, so the times may be noisy");
  }
  if (readings.tracer_pid != 0) {
    warnings.push_back("warning: the program is being traced (by process " +
                       std::to_string(readings.tracer_pid) +
                       "): the times include the tracer's work");
  }
  return warnings;
}

}  // namespace report
