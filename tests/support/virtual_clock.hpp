#pragma once
// A clock that only moves when the program sleeps, or when a test moves it,
// installed for the lifetime of the object. Every sleep is recorded; hooks see
// each sleep and each reading of the clock, and may look at the screen, press
// keys or move the clock. The thread's processor time stands still unless a
// test moves it.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/clock.hpp"

namespace platform::testing {

class VirtualClock final : public TimeSource {
 public:
  VirtualClock();
  ~VirtualClock() override;
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;

  double Now() override;
  void SleepMs(std::int32_t ms) override;
  double ThreadCpuNow() override;

  // Time passing without a sleep, as work would take it.
  void AdvanceMs(std::int64_t ms) { now_ms_ += ms; }
  void AdvanceCpuMs(std::int64_t ms) { cpu_ms_ += ms; }

  std::int64_t NowMs() const { return now_ms_; }
  const std::vector<std::int32_t>& Sleeps() const { return sleeps_; }
  std::int64_t TotalSleptMs() const { return slept_ms_; }

  // Runs before each sleep, with the virtual time at which it starts.
  std::function<void(std::int64_t now_ms, std::int32_t ms)> before_sleep;
  // Runs at each reading, before it returns the virtual time.
  std::function<void(std::int64_t now_ms)> on_read;
  // Runs at each reading of the thread's processor time, before it returns.
  std::function<void(std::int64_t cpu_ms)> on_cpu_read;

 private:
  std::int64_t now_ms_ = 0;
  std::int64_t slept_ms_ = 0;
  std::int64_t cpu_ms_ = 0;
  std::vector<std::int32_t> sleeps_;
};

}  // namespace platform::testing
