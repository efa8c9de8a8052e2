#include "platform/pause.hpp"

#include "platform/clock.hpp"
#include "platform/keyboard.hpp"
#include "platform/run_events.hpp"
#include "platform/text.hpp"

namespace platform {
namespace {

constexpr std::int32_t KEY_TEST_INTERVAL_MS = 50;
constexpr std::int32_t SHORTEST_KEYED_PAUSE_MS = 100;

bool g_no_keyboard = false;

}  // namespace

void SetNoKeyboard(bool no_keyboard) { g_no_keyboard = no_keyboard; }

void Pause(std::int32_t ms) {
  if (ms == 0 || ms < WAIT_FOR_KEY) return;
  PublishFrame();
  if (ms == WAIT_FOR_KEY) {
    if (g_no_keyboard) return;
    EchoUnendedLine();
    while (!TestAndClearKey()) SleepMs(KEY_TEST_INTERVAL_MS);
    return;
  }
  if (ms < SHORTEST_KEYED_PAUSE_MS) {
    SleepMs(ms);
    return;
  }
  std::int32_t remaining = ms;
  while (remaining > KEY_TEST_INTERVAL_MS) {
    if (TestAndClearKey()) return;
    SleepMs(KEY_TEST_INTERVAL_MS);
    remaining -= KEY_TEST_INTERVAL_MS;
  }
  SleepMs(remaining);
}

}  // namespace platform
