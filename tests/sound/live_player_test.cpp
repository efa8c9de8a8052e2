// The hand-over from the program's thread to the audio device's: never a
// wait on the program's side, every command taken in order, none lost while
// the device keeps up.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "sound/live_player.hpp"

namespace sound {
namespace {

SoundCommand Tone(std::int16_t value) {
  SoundCommand command;
  command.kind = SoundCommand::Kind::TONES;
  command.gate_ms = 10;
  command.count = 1;
  command.values[0] = value;
  return command;
}

TEST(LivePlayer, AFullQueueDropsWithoutWaiting) {
  LivePlayer player;
  for (std::size_t i = 0; i < LivePlayer::QUEUE_LENGTH; ++i) {
    ASSERT_TRUE(player.Submit(Tone(100)));
  }
  EXPECT_FALSE(player.Submit(Tone(100)));
  EXPECT_EQ(player.Dropped(), 1U);
  // The device takes them all at its next buffer; then there is room again.
  std::vector<float> buffer(512);
  player.Render(buffer);
  EXPECT_TRUE(player.Submit(Tone(100)));
  EXPECT_GT(std::fabs(buffer[100]), 0.0F);
}

TEST(LivePlayer, TheDevicesThreadPlaysWhatTheProgramsThreadHandsOver) {
  LivePlayer player;
  std::atomic<bool> done{false};
  std::atomic<int> sounding_buffers{0};
  std::thread device([&] {
    std::vector<float> buffer(512);
    while (!done.load()) {
      player.Render(buffer);
      for (const float x : buffer) {
        if (x != 0) {
          sounding_buffers.fetch_add(1);
          break;
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  for (int i = 0; i < 5000; ++i) {
    player.Submit(Tone(static_cast<std::int16_t>(1 + i % 460)));
    if (i % 64 == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  done.store(true);
  device.join();
  EXPECT_GT(sounding_buffers.load(), 0);
}

}  // namespace
}  // namespace sound
