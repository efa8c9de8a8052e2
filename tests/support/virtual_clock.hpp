#pragma once
// A clock that only moves when the program sleeps, installed for the lifetime
// of the object. Every sleep is recorded; hooks see each sleep and each
// reading of the clock, and may look at the screen or press keys.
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

  std::int64_t NowMs() const { return now_ms_; }
  const std::vector<std::int32_t>& Sleeps() const { return sleeps_; }
  std::int64_t TotalSleptMs() const { return now_ms_; }

  // Runs before each sleep, with the virtual time at which it starts.
  std::function<void(std::int64_t now_ms, std::int32_t ms)> before_sleep;
  // Runs at each reading, before it returns the virtual time.
  std::function<void(std::int64_t now_ms)> on_read;

 private:
  std::int64_t now_ms_ = 0;
  std::vector<std::int32_t> sleeps_;
};

}  // namespace platform::testing
