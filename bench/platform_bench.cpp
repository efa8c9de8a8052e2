// The work around the routines: the shuffle and its random source, one
// progress plot with the frame it publishes, and the time field.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "bench/counters.hpp"
#include "bench/registry.hpp"
#include "data/plot.hpp"
#include "data/sort_data.hpp"
#include "driver/format_elapsed.hpp"
#include "platform/frame_exchange.hpp"
#include "platform/run_events.hpp"
#include "platform/random.hpp"
#include "platform/screen.hpp"

namespace sortbench::bench {
namespace {

constexpr double DRAWS_PER_SHUFFLE = 2.0 * ELEMENT_COUNT;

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

// Publishes to an exchange of its own, as the program does while its window
// is open, for as long as it lives.
class PublishTarget {
 public:
  PublishTarget() : exchange_(std::make_unique<platform::FrameExchange>()) {
    platform::AttachListener(exchange_.get());
  }
  ~PublishTarget() { platform::DetachListener(exchange_.get()); }
  PublishTarget(const PublishTarget&) = delete;
  PublishTarget& operator=(const PublishTarget&) = delete;

 private:
  std::unique_ptr<platform::FrameExchange> exchange_;
};

void PlotShuffled() {
  platform::RestartRandom();
  FillAscending();
  ShuffleArray(SortData);
}

// One progress plot without its pause: PlotArray with pause 0 returns from the
// pause at once, before it publishes, so the publish is timed apart and with it.
void TimePlot(benchmark::State& state, bool publish) {
  PlotShuffled();
  ShowPlots = 1;
  const PublishTarget target;
  const LoopClock clock;
  for (auto _ : state) {
    PlotArray(SortData, 0);
    if (publish) platform::PublishFrame();
    benchmark::ClobberMemory();
  }
  clock.Report(state, 0.0, ELEMENT_COUNT, "point");
  ShowPlots = 0;
}

// The two halves of a plot's drawing.
void TimeClearSquare(benchmark::State& state) {
  const LoopClock clock;
  for (auto _ : state) {
    platform::FillBox(0, 0, ELEMENT_COUNT, ELEMENT_COUNT, platform::COLOUR_BLACK);
    benchmark::ClobberMemory();
  }
  clock.Report(state, 0.0, 1.0, "box");
  platform::TakeDirtyRect();
}

void TimePoints(benchmark::State& state) {
  PlotShuffled();
  const LoopClock clock;
  for (auto _ : state) {
    for (std::int32_t i = 1; i <= ELEMENT_COUNT; ++i) {
      platform::SetPoint(static_cast<float>(i), static_cast<float>(SortData[i]),
                         platform::COLOUR_LIGHT_RED);
    }
    benchmark::ClobberMemory();
  }
  clock.Report(state, 0.0, ELEMENT_COUNT, "point");
  platform::TakeDirtyRect();
}

// A publish with nothing changed since the last, as at a pause right after a
// text print.
void TimeUnchangedPublish(benchmark::State& state) {
  const PublishTarget target;
  platform::PublishFrame();
  const LoopClock clock;
  for (auto _ : state) {
    platform::PublishFrame();
    benchmark::ClobberMemory();
  }
  clock.Report(state, 0.0, 1.0, "frame");
}

// The window's side of one plot: taking the changed square from the exchange
// and turning it into packed colours for the texture, after the program's
// publish of it.
void TimeTakeAndPack(benchmark::State& state) {
  PlotShuffled();
  ShowPlots = 1;
  PlotArray(SortData, 0);
  ShowPlots = 0;
  const auto exchange = std::make_unique<platform::FrameExchange>();
  const auto frame = std::make_unique<platform::ScreenBuffer>();
  std::vector<std::uint32_t> texture(platform::SCREEN_PIXELS);
  const platform::DirtyRect square{0, 0, ELEMENT_COUNT, ELEMENT_COUNT};
  std::uint64_t seen = 0;
  const LoopClock clock;
  for (auto _ : state) {
    exchange->ScreenPublished(platform::ScreenPixels(), square);
    const platform::DirtyRect taken = exchange->TakeLatest(seen, *frame);
    platform::PackRect(*frame, taken, texture.data(), platform::SCREEN_WIDTH);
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
  Register("PlotArray/pause_0", [](benchmark::State& state) { TimePlot(state, false); });
  Register("PlotArray/pause_0+PublishFrame", [](benchmark::State& state) { TimePlot(state, true); });
  Register("FillBox/plot_square", TimeClearSquare);
  Register("SetPoint/x460", TimePoints);
  Register("PublishFrame/unchanged", TimeUnchangedPublish);
  Register("FrameExchange/publish+take+pack_square", TimeTakeAndPack);
  Register("FormatElapsed", TimeFormatElapsed);
}

}  // namespace sortbench::bench
