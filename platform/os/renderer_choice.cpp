#include "platform/os/renderer_choice.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Mesa's own bound on its rasteriser's threads.
constexpr int MOST_DRIVER_THREADS = 32;

// Measured with Mesa 22.3 under Xvfb (VmPeak of a run with the window): 476
// MiB with no driver threads, 764 MiB with 2, 1379 MiB with 8. Each driver
// thread comes with a second one for compute work, and each of them with a
// stack and an arena of the C library's allocator. The figures here lie a
// little above those: below the need the driver fails in ways that vary with
// the limit, from a driver that does not load to a crash, and 650 MiB with 2
// threads still came through.
constexpr std::uint64_t MIB = 1024 * 1024;
constexpr std::uint64_t GL_BASE_NEED = 512 * MIB;
constexpr std::uint64_t GL_NEED_PER_DRIVER_THREAD = 160 * MIB;

// The program's own thread, started once the window's renderer is chosen.
constexpr int PROGRAM_THREADS = 1;

// The process's threads as the kernel counts them, or -1.
int ThreadCount() {
  std::ifstream status("/proc/self/status");
  std::string field;
  while (status >> field) {
    if (field == "Threads:") {
      int count = -1;
      status >> count;
      return count;
    }
  }
  return -1;
}

// A joined thread still counts against the process limit for a moment: the
// kernel lets go of it only after it has woken its joiner. A thread started
// before then could be refused in its place.
void WaitUntilThreadsGone(int count_before) {
  constexpr int MOST_LOOKS = 200;
  for (int look = 0; look < MOST_LOOKS && ThreadCount() > count_before; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

int GlDriverThreads(const char* lp_num_threads, long processors) {
  long threads = processors > 1 ? processors : 0;
  if (lp_num_threads != nullptr) {
    char* end = nullptr;
    const long chosen = std::strtol(lp_num_threads, &end, 0);
    // As the driver reads it: no digits keep the default, and a negative
    // count wraps round to a huge one.
    if (end != lp_num_threads) threads = chosen < 0 ? MOST_DRIVER_THREADS : chosen;
  }
  return static_cast<int>(std::min<long>(threads, MOST_DRIVER_THREADS));
}

std::uint64_t GlAddressSpaceNeeded(int driver_threads) {
  return GL_BASE_NEED + GL_NEED_PER_DRIVER_THREAD * static_cast<std::uint64_t>(driver_threads);
}

bool GlFits(const ProcessRoom& room, int driver_threads) {
  if (room.threads_to_spare < driver_threads + PROGRAM_THREADS) return false;
  return !room.address_space_limit ||
         *room.address_space_limit >= GlAddressSpaceNeeded(driver_threads);
}

ProcessRoom LookAtRoom(int threads_wanted) {
  ProcessRoom room;
  // Threads made with the defaults, as the driver makes them: a process
  // limit, a control group's, too little memory or address space for their
  // stacks all stop them alike. They wait until every one has been tried.
  const int count_before = ThreadCount();
  std::mutex mutex;
  std::condition_variable tried;
  bool all_tried = false;
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(std::max(threads_wanted, 0)));
  for (int i = 0; i < threads_wanted; ++i) {
    try {
      threads.emplace_back([&] {
        std::unique_lock lock(mutex);
        tried.wait(lock, [&] { return all_tried; });
      });
    } catch (const std::system_error&) {
      break;
    }
  }
  room.threads_to_spare = static_cast<int>(threads.size());
  {
    const std::lock_guard lock(mutex);
    all_tried = true;
  }
  tried.notify_all();
  for (std::thread& thread : threads) thread.join();
  if (count_before > 0) WaitUntilThreadsGone(count_before);

  rlimit address_space{};
  if (getrlimit(RLIMIT_AS, &address_space) == 0 && address_space.rlim_cur != RLIM_INFINITY) {
    room.address_space_limit = address_space.rlim_cur;
  }
  return room;
}

}  // namespace platform
