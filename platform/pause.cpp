#include "platform/pause.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/clock.hpp"
#include "platform/controls.hpp"
#include "platform/keyboard.hpp"
#include "platform/run_events.hpp"
#include "platform/text.hpp"

namespace platform {
namespace {

constexpr std::int32_t KEY_TEST_INTERVAL_MS = 50;
constexpr std::int32_t SHORTEST_KEYED_PAUSE_MS = 100;
// How often a paused run looks whether it may go on.
constexpr std::int32_t HOLD_CHECK_MS = 20;

// Set from other threads too: a terminal that hangs up takes the keyboard
// with it in the middle of a wait.
std::atomic<bool> g_no_keyboard{false};

// The fraction of a millisecond that the scaled sleeps so far fell short of,
// carried into the next: a thousand pauses of 1 ms at speed 3 sleep 333 ms
// in all. Program's thread only.
double g_owed_ms = 0;

// The marker's key ends the wait. The wait stops looking before it clears the
// marker, so that a terminal's reader, which takes a key only while a wait
// looks and the marker is clear, takes none after the one that ended it.
bool KeyEndsTheWait() {
  if (!KeyPressed()) return false;
  LookForKeys(false);
  return TestAndClearKey();
}

// ms of a pause as it was asked for, at the current speed.
void SleepPaced(std::int32_t ms) {
  const double speed = Speed();
  if (speed == 1.0) {
    SleepMs(ms);
    return;
  }
  const double due = static_cast<double>(ms) / speed + g_owed_ms;
  const double whole = std::floor(due);
  g_owed_ms = due - whole;
  if (whole >= 1) SleepMs(static_cast<std::int32_t>(whole));
}

// Before each step of a pause: while paused, the pause stands still. False
// when it is to end now: a step was asked for (the next picture follows and
// stands in its turn), or the shown run is cut.
bool GoOn() {
  while (Paused()) {
    if (ShownRunCut() || TakeStep()) return false;
    SleepMs(HOLD_CHECK_MS);
  }
  return !ShownRunCut();
}

void WaitForKey() {
  if (g_no_keyboard.load() || QuitRequested()) return;
  EchoUnendedLine();
  LookForKeys(true);
  while (!KeyEndsTheWait()) {
    if (g_no_keyboard.load() || QuitRequested()) {
      LookForKeys(false);
      return;
    }
    SleepMs(KEY_TEST_INTERVAL_MS);
  }
}

}  // namespace

void SetNoKeyboard(bool no_keyboard) { g_no_keyboard.store(no_keyboard); }

void Pause(std::int32_t ms) {
  if (ms == 0 || ms < WAIT_FOR_KEY) return;
  PublishFrame();
  if (ms == WAIT_FOR_KEY) return WaitForKey();
  if (!GoOn()) return;
  if (ms < SHORTEST_KEYED_PAUSE_MS) return SleepPaced(ms);
  std::int32_t remaining = ms;
  bool going_on = true;
  LookForKeys(true);
  while (remaining > KEY_TEST_INTERVAL_MS) {
    if (KeyEndsTheWait()) return;
    SleepPaced(KEY_TEST_INTERVAL_MS);
    remaining -= KEY_TEST_INTERVAL_MS;
    going_on = GoOn();
    if (!going_on) break;
  }
  LookForKeys(false);
  if (going_on) SleepPaced(remaining);
}

std::int32_t PacedMs(std::int32_t ms) {
  const double speed = Speed();
  if (ms <= 0 || speed == 1.0) return ms;
  return std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(ms / speed)));
}

}  // namespace platform
