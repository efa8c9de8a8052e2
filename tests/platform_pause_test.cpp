/*
 * Tests that Pause sleeps on the virtual clock in the steps its length calls for, and how a key
 * press ends it. Pauses under 100 ms are one sleep and never look at the key. Longer pauses run in
 * 50 ms steps with any remainder last, and test the key before each step except the last. Waiting
 * for a key tests it at once and then after every 50 ms.
 */
#include "platform/pause.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/keyboard.hpp"
#include "support/virtual_clock.hpp"

namespace platform {
namespace {

using testing::VirtualClock;

class PauseTest : public ::testing::Test {
 protected:
  // The key flag is shared by every test, so it is cleared on both sides; otherwise a key left
  // pending would end the next test's first pause at once.
  void SetUp() override { TestAndClearKey(); }
  void TearDown() override { TestAndClearKey(); }

  // Presses a key before the sleep that starts at the given virtual time.
  void PressKeyAt(std::int64_t at_ms) {
    // The hook runs before every sleep, but the key is pressed only when the sleep starts exactly
    // at at_ms, so at_ms must be a sleep's start, such as a multiple of 50.
    clock_.before_sleep = [at_ms](std::int64_t now, std::int32_t) {
      if (now == at_ms) PressKey();
    };
  }

  VirtualClock clock_;
};

struct ScheduleCase {
  std::int32_t ms;
  std::vector<std::int32_t> sleeps;
};

class PauseScheduleTest : public PauseTest,
                          public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(PauseScheduleTest, SleepsInTheseSteps) {
  Pause(GetParam().ms);
  EXPECT_EQ(clock_.Sleeps(), GetParam().sleeps);
}

// For example, 130 ms gives 50, 50 and then the remaining 30, and 100 ms gives two 50s. 99 ms is
// still one sleep, and zero or negative lengths do not sleep at all.
INSTANTIATE_TEST_SUITE_P(
    Durations, PauseScheduleTest,
    ::testing::Values(ScheduleCase{0, {}}, ScheduleCase{-2, {}}, ScheduleCase{1, {1}},
                      ScheduleCase{10, {10}}, ScheduleCase{99, {99}},
                      ScheduleCase{100, {50, 50}}, ScheduleCase{130, {50, 50, 30}},
                      ScheduleCase{300, {50, 50, 50, 50, 50, 50}},
                      ScheduleCase{500, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50}}));

TEST_F(PauseTest, KeyEndsA300msPauseAtItsNextTest) {
  PressKeyAt(100);  // pressed during the sleep from 100 to 150 ms
  Pause(300);
  EXPECT_EQ(clock_.NowMs(), 150);
  EXPECT_FALSE(TestAndClearKey()) << "the test that found the key clears it";
}

TEST_F(PauseTest, KeyAfterTheLastTestIsLeftForTheNextWait) {
  PressKeyAt(250);  // 300 ms tests at 0, 50, 100, 150 and 200
  Pause(300);
  EXPECT_EQ(clock_.NowMs(), 300);
  Pause(300);
  EXPECT_EQ(clock_.NowMs(), 300) << "the pending key ends the next pause at once";
  Pause(300);
  EXPECT_EQ(clock_.NowMs(), 600) << "one key ends at most one wait";
}

TEST_F(PauseTest, ShortPausesIgnoreAndKeepAPendingKey) {
  PressKey();
  Pause(10);
  Pause(1);
  Pause(99);
  EXPECT_EQ(clock_.NowMs(), 110);
  EXPECT_TRUE(TestAndClearKey());
}

TEST_F(PauseTest, HundredMsTestsOnceAtItsStart) {
  PressKeyAt(50);
  Pause(100);
  EXPECT_EQ(clock_.NowMs(), 100);
  EXPECT_TRUE(TestAndClearKey());
}

// The second wait tests at 0, 50, 100, 150 and 200, the key lands during the sleep from 200, and
// the test at 250 finds it and clears it.
TEST_F(PauseTest, WaitForKeyTestsAtOnceThenEvery50ms) {
  PressKey();
  Pause(WAIT_FOR_KEY);
  EXPECT_EQ(clock_.NowMs(), 0);

  PressKeyAt(200);
  Pause(WAIT_FOR_KEY);
  EXPECT_EQ(clock_.NowMs(), 250);
  EXPECT_FALSE(TestAndClearKey());
}

TEST_F(PauseTest, WaitForKeyEndsAtOnceWithoutAKeyboard) {
  // The no-keyboard setting outlives the test, so it is reset before the check can fail and skip
  // the reset.
  SetNoKeyboard(true);
  Pause(WAIT_FOR_KEY);
  SetNoKeyboard(false);
  EXPECT_EQ(clock_.NowMs(), 0);
}

}  // namespace
}  // namespace platform
