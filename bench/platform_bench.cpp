// The work around the routines: the shuffle and its random source, one
// progress plot with the frame it publishes, and the time field.
#include <benchmark/benchmark.h>

#include <array>
#include <numeric>

#include "bench/counters.hpp"
#include "bench/registry.hpp"
#include "data/plot.hpp"
#include "data/sort_data.hpp"
#include "driver/format_elapsed.hpp"
#include "platform/present.hpp"
#include "platform/random.hpp"

namespace sortbench::bench {
namespace {

constexpr double DRAWS_PER_SHUFFLE = 2.0 * ELEMENT_COUNT;

// The program's MT19937 with the twist written as three plain runs instead of
// one loop with two remainders per word: the same words, measured beside the
// platform's generator.
class SplitTwistSource {
 public:
  SplitTwistSource() : state_(platform::RandomSource().InitialState()) {}

  std::uint32_t NextWord() {
    if (next_ >= WORDS) Twist();
    std::uint32_t y = state_[next_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
  }

 private:
  static constexpr std::size_t WORDS = platform::RandomSource::STATE_WORDS;
  static constexpr std::size_t SHIFT = 397;

  static std::uint32_t Mixed(std::uint32_t word, std::uint32_t next_word) {
    const std::uint32_t y = (word & 0x80000000u) | (next_word & 0x7fffffffu);
    return (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
  }

  void Twist() {
    std::size_t i = 0;
    for (; i < WORDS - SHIFT; ++i) state_[i] = state_[i + SHIFT] ^ Mixed(state_[i], state_[i + 1]);
    for (; i < WORDS - 1; ++i) {
      state_[i] = state_[i + SHIFT - WORDS] ^ Mixed(state_[i], state_[i + 1]);
    }
    state_[WORDS - 1] = state_[SHIFT - 1] ^ Mixed(state_[WORDS - 1], state_[0]);
    next_ = 0;
  }

  std::array<std::uint32_t, WORDS> state_;
  std::size_t next_ = WORDS;
};

void FillAscending() {
  for (std::int32_t i = 1; i <= ELEMENT_COUNT; ++i) SortData[i] = i;
}

void TimeShuffleArray(benchmark::State& state) {
  platform::RestartRandom();
  FillAscending();
  const LoopClock clock;
  for (auto _ : state) {
    ShuffleArray(SortData);
    benchmark::ClobberMemory();
  }
  clock.Report(state, 0.0, DRAWS_PER_SHUFFLE, "draw");
}

// As many draws as one shuffle takes, without the exchanges.
void TimeUniformDraws(benchmark::State& state) {
  platform::RestartRandom();
  const LoopClock clock;
  for (auto _ : state) {
    for (std::int32_t draw = 0; draw < 2 * ELEMENT_COUNT; ++draw) {
      benchmark::DoNotOptimize(platform::UniformDraw());
    }
  }
  clock.Report(state, 0.0, DRAWS_PER_SHUFFLE, "draw");
}

void TimeSplitTwistDraws(benchmark::State& state) {
  // The same words as the platform's generator, or the row means nothing.
  platform::RandomSource reference;
  SplitTwistSource check;
  for (int word = 0; word < 5000; ++word) {
    if (check.NextWord() != reference.NextWord()) {
      state.SkipWithError("the split twist draws other words");
      return;
    }
  }
  SplitTwistSource source;
  constexpr double TWO_TO_MINUS_32 = 1.0 / 4294967296.0;
  const LoopClock clock;
  for (auto _ : state) {
    for (std::int32_t draw = 0; draw < 2 * ELEMENT_COUNT; ++draw) {
      benchmark::DoNotOptimize(source.NextWord() * TWO_TO_MINUS_32);
    }
  }
  clock.Report(state, 0.0, DRAWS_PER_SHUFFLE, "draw");
}

// One progress plot without its pause: PlotArray with pause 0 returns from the
// pause at once, before it publishes, so the publish is timed apart and with it.
void TimePlot(benchmark::State& state, bool publish) {
  platform::RestartRandom();
  FillAscending();
  ShuffleArray(SortData);
  ShowPlots = 1;
  const LoopClock clock;
  for (auto _ : state) {
    PlotArray(SortData, 0);
    if (publish) platform::PublishFrame();
    benchmark::ClobberMemory();
  }
  clock.Report(state, 0.0, ELEMENT_COUNT, "point");
  ShowPlots = 0;
}

void TimePublishFrame(benchmark::State& state) {
  const LoopClock clock;
  for (auto _ : state) {
    platform::PublishFrame();
    benchmark::ClobberMemory();
  }
  clock.Report(state, 0.0, 1.0, "frame");
}

void TimeFormatElapsed(benchmark::State& state) {
  // Times as the results column shows them, and one of the scaled form.
  static constexpr std::array<double, 4> SECONDS{0.0123456789, 0.987654321, 12.3456789, 123.456789};
  std::size_t next = 0;
  const LoopClock clock;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatElapsed(SECONDS[next]));
    next = (next + 1) % SECONDS.size();
  }
  clock.Report(state, 0.0, 1.0, "field");
}

}  // namespace

void RegisterPlatformBenchmarks() {
  Register("ShuffleArray", TimeShuffleArray);
  Register("UniformDraw/x920", TimeUniformDraws);
  Register("UniformDraw/x920/split_twist", TimeSplitTwistDraws);
  Register("PlotArray/pause_0", [](benchmark::State& state) { TimePlot(state, false); });
  Register("PlotArray/pause_0+PublishFrame", [](benchmark::State& state) { TimePlot(state, true); });
  Register("PublishFrame", TimePublishFrame);
  Register("FormatElapsed", TimeFormatElapsed);
}

}  // namespace sortbench::bench
