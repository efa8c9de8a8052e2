#include "platform/pause.hpp"

#include <atomic>

#include "platform/clock.hpp"
#include "platform/keyboard.hpp"
#include "platform/run_events.hpp"
#include "platform/text.hpp"

namespace platform {
namespace {

constexpr std::int32_t KEY_TEST_INTERVAL_MS = 50;
constexpr std::int32_t SHORTEST_KEYED_PAUSE_MS = 100;

// Set from other threads too: a terminal that hangs up takes the keyboard
// with it in the middle of a wait.
std::atomic<bool> g_no_keyboard{false};

// The marker's key ends the wait. The wait stops looking before it clears the
// marker, so that a terminal's reader, which takes a key only while a wait
// looks and the marker is clear, takes none after the one that ended it.
bool KeyEndsTheWait() {
  if (!KeyPressed()) return false;
  LookForKeys(false);
  return TestAndClearKey();
}

}  // namespace

void SetNoKeyboard(bool no_keyboard) { g_no_keyboard.store(no_keyboard); }

void Pause(std::int32_t ms) {
  if (ms == 0 || ms < WAIT_FOR_KEY) return;
  PublishFrame();
  if (ms == WAIT_FOR_KEY) {
    if (g_no_keyboard.load()) return;
    EchoUnendedLine();
    LookForKeys(true);
    while (!KeyEndsTheWait()) {
      if (g_no_keyboard.load()) {
        LookForKeys(false);
        return;
      }
      SleepMs(KEY_TEST_INTERVAL_MS);
    }
    return;
  }
  if (ms < SHORTEST_KEYED_PAUSE_MS) {
    SleepMs(ms);
    return;
  }
  std::int32_t remaining = ms;
  LookForKeys(true);
  while (remaining > KEY_TEST_INTERVAL_MS) {
    if (KeyEndsTheWait()) return;
    SleepMs(KEY_TEST_INTERVAL_MS);
    remaining -= KEY_TEST_INTERVAL_MS;
  }
  LookForKeys(false);
  SleepMs(remaining);
}

}  // namespace platform
