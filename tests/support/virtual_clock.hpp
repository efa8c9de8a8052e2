#pragma once
// A clock that only moves when the program sleeps, installed for the lifetime
// of the object. Every sleep is recorded, and a hook may press keys.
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

  double Now() override { return static_cast<double>(now_ms_) / 1000.0; }
  void SleepMs(std::int32_t ms) override;

  std::int64_t NowMs() const { return now_ms_; }
  const std::vector<std::int32_t>& Sleeps() const { return sleeps_; }
  std::int64_t TotalSleptMs() const { return now_ms_; }

  // Runs before each sleep, with the virtual time at which it starts.
  std::function<void(std::int64_t now_ms, std::int32_t ms)> before_sleep;

 private:
  std::int64_t now_ms_ = 0;
  std::vector<std::int32_t> sleeps_;
};

}  // namespace platform::testing
