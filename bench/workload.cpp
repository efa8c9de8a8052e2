/*
 * Builds the input pools of the routine benchmarks once, hands their arrays out in turn through
 * InputFeed, and measures what one such copy costs so that the timed loops can take it off. The
 * pools live in a function-local static array indexed by Shape and are built on the first
 * InputPool call, SHUFFLED first, because FEW_DISTINCT is made from a copy of it. CopyNextTo walks
 * a pool round-robin and remembers the input it last copied for the check after the loop.
 * CopyCostNs times copies in thread CPU time and keeps the cheapest round.
 */
#include "bench/workload.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <numeric>

#include "platform/random.hpp"

namespace sortbench::bench {
namespace {

std::vector<Input> MakeShuffled() {
  // Restarting here makes every pool's shuffles, one after another, the draws the program's timed
  // loop makes from the generator's first draw on.
  platform::RestartRandom();
  std::vector<Input> pool(POOL_SIZE);
  for (Input& input : pool) {
    std::iota(input.begin(), input.end(), 1);
    ShuffleArray(input);
  }
  // Whatever runs after the pools are built starts from the generator's first
  // draw again, as the program does.
  platform::RestartRandom();
  return pool;
}

std::vector<Input> FewDistinct(std::vector<Input> pool) {
  // RUN is 460 / 10 = 46, so values 1..46 become 1, 47..92 become 2, and 415..460 become 10: each
  // of the 10 values 46 times.
  constexpr std::int32_t RUN = ELEMENT_COUNT / DISTINCT_VALUES;
  for (Input& input : pool) {
    for (std::int32_t& value : input) value = (value - 1) / RUN + 1;
  }
  return pool;
}

std::vector<Input> Monotonic(bool descending) {
  std::vector<Input> pool(POOL_SIZE);
  for (Input& input : pool) {
    std::iota(input.begin(), input.end(), 1);
    if (descending) std::reverse(input.begin(), input.end());
  }
  return pool;
}

}  // namespace

std::string_view ShapeName(Shape shape) {
  switch (shape) {
    case Shape::SHUFFLED: return "shuffled";
    case Shape::ASCENDING: return "ascending";
    case Shape::DESCENDING: return "descending";
    case Shape::FEW_DISTINCT: return "few_distinct";
  }
  return "?";
}

const std::vector<Input>& InputPool(Shape shape) {
  // Every shape gets a pool of the same size, so that the copy costs the same
  // whatever the shape.
  static const std::array<std::vector<Input>, SHAPES.size()> pools = [] {
    std::array<std::vector<Input>, SHAPES.size()> built;
    auto& shuffled = built[static_cast<std::size_t>(Shape::SHUFFLED)];
    shuffled = MakeShuffled();
    built[static_cast<std::size_t>(Shape::ASCENDING)] = Monotonic(false);
    built[static_cast<std::size_t>(Shape::DESCENDING)] = Monotonic(true);
    // FewDistinct takes shuffled by value, so the SHUFFLED pool itself stays as built.
    built[static_cast<std::size_t>(Shape::FEW_DISTINCT)] = FewDistinct(shuffled);
    return built;
  }();
  return pools[static_cast<std::size_t>(shape)];
}

void InputFeed::CopyNextTo(std::int32_t* first) noexcept {
  // Always copies sizeof(Input) bytes, ELEMENT_COUNT elements, so the target must hold that many
  // from first on.
  std::memcpy(first, pool_[next_].data(), sizeof(Input));
  last_ = next_;
  // Wraps at the pool's size: with 300 inputs the 301st copy hands out the first input again.
  if (++next_ == pool_.size()) next_ = 0;
}

double ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

double CopyCostNs() {
  static const double cost = [] {
    constexpr int ROUNDS = 7;
    constexpr int COPIES = 20000;
    alignas(64) Input target{};
    InputFeed feed(Shape::SHUFFLED);
    double best = 1e300;
    for (int round = 0; round < ROUNDS; ++round) {
      const double start = ThreadCpuNs();
      for (int copy = 0; copy < COPIES; ++copy) {
        feed.CopyNextTo(target.data());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
      }
      // Keeps the cheapest mean per copy of the 7 rounds of 20000 copies.
      best = std::min(best, (ThreadCpuNs() - start) / COPIES);
    }
    return best;
  }();
  return cost;
}

}  // namespace sortbench::bench
