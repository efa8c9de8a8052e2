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
  // Seconds of processor time that the calling thread has used: the time
  // that others on a loaded machine took shows as wall time beyond it. By
  // default the system's clock of the thread (CLOCK_THREAD_CPUTIME_ID).
  virtual double ThreadCpuNow();
};

// nullptr puts the real steady clock back.
void SetTimeSource(TimeSource* source);

double ReadClock();
double ReadThreadCpuClock();
void SleepMs(std::int32_t ms);

}  // namespace platform
