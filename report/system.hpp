#pragma once
// What the machine says about itself: for the exports' context, and for the
// warnings that a run's times may be noisy. The readings come from files
// whose paths a test can point elsewhere; the decisions take the readings
// alone.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/statistics.hpp"

namespace report {

struct SystemFiles {
  std::string cpuinfo = "/proc/cpuinfo";
  std::string loadavg = "/proc/loadavg";
  std::string status = "/proc/self/status";
  std::string kernel_release = "/proc/sys/kernel/osrelease";
  std::string kernel_type = "/proc/sys/kernel/ostype";
  // Holds cpuN/cpufreq/scaling_governor for each processor, where the
  // system has frequency scaling.
  std::string cpu_folder = "/sys/devices/system/cpu";
};

using LoadAverage = std::array<double, 3>;  // over 1, 5 and 15 minutes

struct SystemReadings {
  std::string cpu_model;  // empty when unknown
  int cores = 0;
  // The governors of the processors that have one, the different ones
  // joined by ","; none where the system does not say.
  std::optional<std::string> governor;
  std::optional<LoadAverage> load;
  std::int64_t tracer_pid = 0;  // 0 when nothing traces the program
  std::string kernel;
};

std::optional<LoadAverage> ReadLoadAverage(const std::string& loadavg_path);

// cores: the processors online.
SystemReadings ReadSystem(const SystemFiles& files, int cores);

// The processors that this program may run on: those of its affinity mask
// (one under taskset -c 0), else those online.
int ProcessorsAvailable();

// After the run, without the program's name: a warning when the thread had
// the processor for well below the wall time of its samples (under 90 % in
// all, or in one entry), since other work then had it. None when the
// processor clock did not move at all.
std::optional<std::string> ProcessorShareWarning(const std::vector<EntryTimes>& entries);

// One line each, without the program's name, for what makes times noisy: a
// frequency governor other than "performance", a load average above half the
// cores, a tracer. None when nothing is.
std::vector<std::string> NoiseWarnings(const SystemReadings& readings);

}  // namespace report
