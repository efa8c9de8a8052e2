/*
 * Gives the recording clock its real-time reader and its pauses, which add their length instead of
 * sleeping.
 */
#include "record/recording_clock.hpp"

#include <chrono>
#include <utility>

namespace record {
namespace {

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

RecordingClock::RecordingClock(std::function<std::int64_t()> work_ns)
    : read_(work_ns ? std::move(work_ns) : SteadyNs), origin_ns_(read_()) {}

void RecordingClock::SleepMs(std::int32_t ms) {
  // Widened before multiplying: 3000 ms gives 3e9 ns, past the range of a 32-bit int.
  if (count_pauses_ && ms > 0) slept_ns_ += static_cast<std::int64_t>(ms) * 1'000'000;
}

}  // namespace record
