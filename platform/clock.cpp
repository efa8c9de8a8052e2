/*
 * Every clock read and sleep goes through one global TimeSource pointer, which is the real steady
 * clock unless a test installs its own.
 */
#include "platform/clock.hpp"

#include <time.h>

#include <chrono>
#include <thread>

namespace platform {
namespace {

class SteadyClock final : public TimeSource {
 public:
  double Now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void SleepMs(std::int32_t ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

SteadyClock g_steady_clock;
TimeSource* g_time_source = &g_steady_clock;

}  // namespace

double TimeSource::ThreadCpuNow() {
  timespec now{};
  // Cannot fail for the calling thread's own clock on Linux.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  // Seconds and nanoseconds are joined into one double: 2 s and 500000000 ns give 2.5.
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void SetTimeSource(TimeSource* source) {
  // A null source restores the steady clock, so g_time_source never holds null.
  g_time_source = source != nullptr ? source : &g_steady_clock;
}

double ReadClock() { return g_time_source->Now(); }

double ReadThreadCpuClock() { return g_time_source->ThreadCpuNow(); }

void SleepMs(std::int32_t ms) { g_time_source->SleepMs(ms); }

}  // namespace platform
