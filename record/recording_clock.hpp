#pragma once
// The clock a recording runs on: the program's work between pauses counts at
// its real length, pauses count at their exact length without sleeping, and
// the time spent writing frames does not count at all. The program's printed
// times, taken across work alone, stay real measurements, and the video runs
// at the pace of a run that wastes no time.
#include <cstdint>
#include <functional>

#include "platform/clock.hpp"

namespace record {

class RecordingClock final : public platform::TimeSource {
 public:
  // work_ns reads the real time in nanoseconds from any origin; by default
  // the steady clock.
  explicit RecordingClock(std::function<std::int64_t()> work_ns = {});

  double Now() override { return static_cast<double>(NowNs()) * 1e-9; }
  void SleepMs(std::int32_t ms) override;

  // Nanoseconds since the clock was made.
  std::int64_t NowNs() const { return read_() - origin_ns_ - excluded_ns_ + slept_ns_; }

  // While off, pauses advance nothing: the stretches of a run that are not
  // recorded pass without waiting.
  void CountPauses(bool on) { count_pauses_ = on; }

  // The time from here to the end of the returned object's life does not count.
  class Excluded {
   public:
    explicit Excluded(RecordingClock& clock) : clock_(clock), start_ns_(clock.read_()) {}
    ~Excluded() { clock_.excluded_ns_ += clock_.read_() - start_ns_; }
    Excluded(const Excluded&) = delete;
    Excluded& operator=(const Excluded&) = delete;

   private:
    RecordingClock& clock_;
    const std::int64_t start_ns_;
  };

 private:
  const std::function<std::int64_t()> read_;
  const std::int64_t origin_ns_;
  std::int64_t excluded_ns_ = 0;
  std::int64_t slept_ns_ = 0;
  bool count_pauses_ = true;
};

}  // namespace record
