// Runs the whole program with plots on a clock that moves only when it sleeps,
// and prints what it slept: the total in milliseconds on the first line, then
// how many sleeps of each length.
//
//   sortbench_pause_total [ARGS]    ARGS as for sortbench (none: plots on)
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "driver/benchmark.hpp"
#include "platform/clock.hpp"
#include "platform/pause.hpp"
#include "platform/random.hpp"

namespace {

class SleepCounter final : public platform::TimeSource {
 public:
  double Now() override { return static_cast<double>(total_ms_) / 1000.0; }
  void SleepMs(std::int32_t ms) override {
    total_ms_ += ms;
    ++sleeps_[ms];
  }

  std::int64_t TotalMs() const { return total_ms_; }
  const std::map<std::int32_t, std::int64_t>& Sleeps() const { return sleeps_; }

 private:
  std::int64_t total_ms_ = 0;
  std::map<std::int32_t, std::int64_t> sleeps_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  SleepCounter clock;
  platform::SetTimeSource(&clock);
  // Nobody presses a key: the final wait ends at once, every pause runs in full.
  platform::SetNoKeyboard(true);
  platform::RestartRandom();
  const int status = sortbench::BenchmarkMain(args);
  platform::SetTimeSource(nullptr);

  std::printf("%lld ms of pauses\n", static_cast<long long>(clock.TotalMs()));
  for (const auto& [ms, count] : clock.Sleeps()) {
    std::printf("%6lld sleeps of %d ms\n", static_cast<long long>(count), ms);
  }
  return status;
}
