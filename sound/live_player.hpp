#pragma once
// The run's sound played as it happens: the program's thread hands commands
// over without ever waiting, the audio device's thread takes them at the
// start of each buffer it fills and renders through a Synthesizer. No device
// here: the device calls Render.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "sound/sound_command.hpp"
#include "sound/synthesizer.hpp"

namespace sound {

class LivePlayer {
 public:
  // About a second of the busiest pictures: the device takes them every few
  // milliseconds, so only a device that stalls lets the queue fill.
  static constexpr std::size_t QUEUE_LENGTH = 1024;

  // Program's thread. A command that finds the queue full is dropped, and
  // false says so; it never waits.
  bool Submit(const SoundCommand& command);
  // Device's thread: the next samples, mono at SAMPLE_RATE.
  void Render(std::span<float> out);

  // Commands dropped so far (any thread).
  std::uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  // One producer, one consumer: each index is written by one side only.
  std::array<SoundCommand, QUEUE_LENGTH> queue_{};
  alignas(64) std::atomic<std::size_t> written_{0};
  alignas(64) std::atomic<std::size_t> read_{0};
  std::atomic<std::uint64_t> dropped_{0};
  Synthesizer synthesizer_;  // device's thread
};

}  // namespace sound
