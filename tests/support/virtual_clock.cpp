/*
 * Reports VirtualClock's millisecond counters in seconds. Construction installs the clock as the
 * time source, and destruction sets that source to null.
 */
#include "support/virtual_clock.hpp"

namespace platform::testing {

VirtualClock::VirtualClock() { SetTimeSource(this); }

VirtualClock::~VirtualClock() { SetTimeSource(nullptr); }

double VirtualClock::Now() {
  if (on_read) on_read(now_ms_);
  return static_cast<double>(now_ms_) / 1000.0;
}

void VirtualClock::SleepMs(std::int32_t ms) {
  // The hook sees the time from before this sleep is added.
  if (before_sleep) before_sleep(now_ms_, ms);
  sleeps_.push_back(ms);
  now_ms_ += ms;
  slept_ms_ += ms;
}

double VirtualClock::ThreadCpuNow() {
  if (on_cpu_read) on_cpu_read(cpu_ms_);
  return static_cast<double>(cpu_ms_) / 1000.0;
}

}  // namespace platform::testing
