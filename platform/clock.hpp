#pragma once
// Time and sleep, replaceable as one piece so that tests run on a virtual
// clock and never sleep for real.
#include <cstdint>

namespace platform {

class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual double Now() = 0;                // seconds from a fixed origin
  virtual void SleepMs(std::int32_t ms) = 0;
};

// nullptr puts the real steady clock back.
void SetTimeSource(TimeSource* source);

double ReadClock();
void SleepMs(std::int32_t ms);

}  // namespace platform
