// What the window's thread costs: runs under a display with the program's
// window open and measures, for each stretch, the CPU time of the main thread
// (which serves the window and presents the frames) and of the program's
// thread against the wall time.
//
//   sortbench_presenter_load [SECONDS]     each stretch SECONDS long (10)
//
// The stretches: the screen unchanged; a plot every 1 ms (as Shell Sort 2,
// Fast Sort and Rapid Sort draw); a plot every 10 ms (as most routines draw).
#include <pthread.h>
#include <sys/resource.h>

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <cstdlib>
#include <ctime>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "data/plot.hpp"
#include "data/sort_data.hpp"
#include "platform/open_screen.hpp"
#include "platform/os/application.hpp"
#include "platform/run_events.hpp"
#include "platform/text.hpp"

namespace {

pthread_t g_window_thread;

double CpuSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double WindowThreadCpu() {
  clockid_t clock{};
  if (pthread_getcpuclockid(g_window_thread, &clock) != 0) return 0.0;
  return CpuSeconds(clock);
}

// Seconds on a CPU of every thread of the process, by thread name: besides
// the window's and the program's, the display libraries may run threads of
// their own (a software renderer's workers, for one).
std::map<std::string, double> ThreadsCpu() {
  std::map<std::string, double> seconds;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return seconds;
  while (const dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    const std::string folder = std::string("/proc/self/task/") + task->d_name;
    std::string name;
    std::ifstream(folder + "/comm") >> name;
    double run_ns = 0;
    std::ifstream(folder + "/schedstat") >> run_ns;
    seconds[name] += run_ns * 1e-9;
  }
  closedir(tasks);
  return seconds;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Runs step until seconds have passed and prints the shares of a core.
template <typename Step>
void Stretch(const char* what, double seconds, Step step) {
  const double wall_start = WallSeconds();
  const double window_start = WindowThreadCpu();
  const double program_start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  const double process_start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const std::map<std::string, double> threads_start = ThreadsCpu();
  long steps = 0;
  while (WallSeconds() - wall_start < seconds) {
    step();
    ++steps;
  }
  const double wall = WallSeconds() - wall_start;
  const double window = WindowThreadCpu() - window_start;
  const double program = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - program_start;
  const double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process_start;
  std::map<std::string, double> threads = ThreadsCpu();
  std::printf(
      "presenter: %-16s %6.2f s, %7ld steps: window thread %5.2f %% of a core, "
      "program thread %5.2f %%, whole process %5.2f %%\n",
      what, wall, steps, 100 * window / wall, 100 * program / wall, 100 * process / wall);
  std::printf("           by thread name:");
  for (const auto& [name, total] : threads) {
    const auto start = threads_start.find(name);
    const double used = total - (start != threads_start.end() ? start->second : 0.0);
    std::printf(" %s %.2f %%", name.c_str(), 100 * used / wall);
  }
  std::printf("\n");
  std::fflush(stdout);
}

int Measure(const std::vector<std::string>& args) {
  const double seconds = args.empty() ? 10.0 : std::atof(args.front().c_str());
  if (!platform::OpenScreen()) {
    std::fprintf(stderr, "presenter: no window; run under a display (Xvfb)\n");
    return 2;
  }
  sortbench::ShowPlots = 1;
  for (std::int32_t i = 1; i <= sortbench::ELEMENT_COUNT; ++i) sortbench::SortData[i] = i;
  sortbench::ShuffleArray(sortbench::SortData);
  platform::LocateText(1, 59);
  platform::PrintLine("presenter load");
  sortbench::PlotArray(sortbench::SortData, 0);
  platform::PublishFrame();
  // Let the window settle on the first frame before anything is measured.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  Stretch("unchanged screen", seconds,
          [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
  // Each plot a new arrangement, as a routine's steps are.
  Stretch("1 ms plots", seconds, [] {
    sortbench::ShuffleArray(sortbench::SortData);
    sortbench::PlotArray(sortbench::SortData, 1);
  });
  Stretch("10 ms plots", seconds, [] {
    sortbench::ShuffleArray(sortbench::SortData);
    sortbench::PlotArray(sortbench::SortData, 10);
  });

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("presenter: peak memory %.1f MiB resident\n",
              static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  g_window_thread = pthread_self();
  return platform::RunApplication(argc, argv, Measure);
}
