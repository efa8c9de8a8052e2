// Each routine's counting build beside its timed build: 500 shuffles and
// sorts of each, as an entry's first sample, the least of 5 rounds of CPU time.
// What the counting pass of --counts costs an entry, routine by routine.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "data/sort_data.hpp"
#include "driver/benchmark.hpp"
#include "driver/sort_table.hpp"
#include "platform/random.hpp"

namespace {

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Sample(const sortbench::SortEntry& entry, bool counted) {
  using namespace sortbench;
  platform::RestartRandom();
  std::vector<std::int32_t> array(ELEMENT_COUNT);
  FillInput(Input::RANDOM, array, ELEMENT_COUNT);
  const double start = CpuSeconds();
  for (std::int32_t r = 1; r <= REPEAT_COUNT; ++r) {
    ShuffleArray(array);
    if (counted) {
      CountedCall(entry, array, ELEMENT_COUNT);
    } else {
      CallRoutine(entry, array, ELEMENT_COUNT);
    }
  }
  return CpuSeconds() - start;
}

}  // namespace

int main() {
  constexpr int ROUNDS = 5;
  std::printf("%-15s %10s %10s %7s\n", "entry", "timed ms", "counted ms", "ratio");
  double timed_total = 0;
  double counted_total = 0;
  for (const sortbench::SortEntry& entry : sortbench::SortTable) {
    double least[2] = {1e300, 1e300};
    for (int round = 0; round < ROUNDS; ++round) {
      for (const bool counted : {false, true}) {
        least[counted] = std::min(least[counted], Sample(entry, counted));
      }
    }
    timed_total += least[0];
    counted_total += least[1];
    std::printf("%-15s %10.2f %10.2f %7.2f\n", std::string(entry.label).c_str(), least[0] * 1e3,
                least[1] * 1e3, least[1] / least[0]);
  }
  std::printf("%-15s %10.2f %10.2f %7.2f\n", "all", timed_total * 1e3, counted_total * 1e3,
              counted_total / timed_total);
}
