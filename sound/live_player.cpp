/*
 * Submit queues sound commands in a fixed ring, and Render drains them into the synthesizer before
 * filling each output buffer.
 */
#include "sound/live_player.hpp"

namespace sound {

bool LivePlayer::Submit(const SoundCommand& command) {
  const std::size_t written = written_.load(std::memory_order_relaxed);
  // The counters only grow, so their difference is the fill; when the queue is full, the command
  // is dropped and counted.
  if (written - read_.load(std::memory_order_acquire) == QUEUE_LENGTH) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  queue_[written % QUEUE_LENGTH] = command;
  // The release store publishes the slot written above before Render's acquire load can see it.
  written_.store(written + 1, std::memory_order_release);
  return true;
}

void LivePlayer::Render(std::span<float> out) {
  const std::size_t written = written_.load(std::memory_order_acquire);
  std::size_t read = read_.load(std::memory_order_relaxed);
  for (; read != written; ++read) synthesizer_.Apply(queue_[read % QUEUE_LENGTH]);
  read_.store(read, std::memory_order_release);
  synthesizer_.Render(out);
}

}  // namespace sound
