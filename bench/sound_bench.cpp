// The sound's costs: the synthesis for a second of the busiest texture (Shell
// Sort 2's pictures, a millisecond apart) on the device's thread, and what a
// picture costs the program's thread, which hands it over and goes on.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

#include "bench/counters.hpp"
#include "bench/registry.hpp"
#include "sound/live_player.hpp"
#include "sound/run_sounds.hpp"
#include "sound/synthesizer.hpp"

namespace sortbench::bench {
namespace {

constexpr int SAMPLES_PER_MS = sound::SAMPLE_RATE / 1000;

sound::SoundCommand Tones(int picture, int count) {
  sound::SoundCommand command;
  command.kind = sound::SoundCommand::Kind::TONES;
  command.gate_ms = 1;
  command.count = count;
  for (int k = 0; k < count; ++k) {
    command.values[static_cast<std::size_t>(k)] =
        static_cast<std::int16_t>(1 + (picture * 37 + k * 59) % 460);
  }
  return command;
}

// One millisecond of sound a call, with a picture of `count` tones at its
// start; the pool is full before the timing starts, so every call stands in
// the busiest stretch.
void TimeTexture(benchmark::State& state, int count) {
  sound::Synthesizer synthesizer;
  std::array<float, SAMPLES_PER_MS> buffer{};
  int picture = 0;
  for (; picture < 100; ++picture) {
    synthesizer.Apply(Tones(picture, count));
    synthesizer.Render(buffer);
  }
  const LoopClock clock;
  for (auto _ : state) {
    synthesizer.Apply(Tones(picture++, count));
    synthesizer.Render(buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["voices"] = synthesizer.SoundingVoices();
  clock.Report(state, 0.0, 1.0, "ms_of_sound");
}

void TimeOneVoice(benchmark::State& state) {
  sound::Synthesizer synthesizer;
  std::array<float, SAMPLES_PER_MS> buffer{};
  const LoopClock clock;
  for (auto _ : state) {
    if (synthesizer.SoundingVoices() == 0) synthesizer.Apply(Tones(0, 1));
    synthesizer.Render(buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  clock.Report(state, 0.0, 1.0, "ms_of_sound");
}

// A picture of 460 elements that changed two, as a listener of the run sees
// it, handed to the live player; the device's side takes the commands every
// 32 pictures without rendering, as a buffer's start would.
void TimePictureHandedOver(benchmark::State& state) {
  sound::LivePlayer player;
  sound::RunSounds sounds([&](const sound::SoundCommand& command) { player.Submit(command); });
  std::vector<std::int32_t> values(460);
  std::iota(values.begin(), values.end(), 1);
  sounds.ShownRunStarted(values);
  std::size_t step = 0;
  const LoopClock clock;
  for (auto _ : state) {
    std::swap(values[step % 459], values[step % 459 + 1]);
    sounds.PictureDrawn(values, 1);
    if (++step % 32 == 0) player.Render({});
  }
  clock.Report(state, 0.0, 1.0, "picture");
}

}  // namespace

void RegisterSoundBenchmarks() {
  Register("Synthesizer/one_voice", TimeOneVoice);
  Register("Synthesizer/texture_2_tones_per_ms",
           [](benchmark::State& state) { TimeTexture(state, 2); });
  Register("Synthesizer/texture_8_tones_per_ms",
           [](benchmark::State& state) { TimeTexture(state, 8); });
  Register("RunSounds/picture_handed_to_player", TimePictureHandedOver);
}

}  // namespace sortbench::bench
