// The hand-over of screen states to the window, without a window: what a
// take brings, when it brings nothing, and that a presenter taking states
// while the program draws and publishes only ever holds published ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <semaphore>
#include <thread>

#include "platform/frame_exchange.hpp"
#include "platform/pause.hpp"
#include "platform/run_events.hpp"
#include "platform/screen.hpp"
#include "platform/text.hpp"

namespace platform {
namespace {

std::unique_ptr<ScreenBuffer> BlankScreen() {
  auto screen = std::make_unique<ScreenBuffer>();
  screen->fill(COLOUR_BLACK);
  return screen;
}

void Fill(ScreenBuffer& screen, const DirtyRect& rect, ColourIndex colour) {
  for (int y = rect.y1; y <= rect.y2; ++y) {
    for (int x = rect.x1; x <= rect.x2; ++x) {
      screen[static_cast<std::size_t>(y * SCREEN_WIDTH + x)] = colour;
    }
  }
}

bool SameRect(const DirtyRect& a, const DirtyRect& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

class FrameExchangeTest : public ::testing::Test {
 protected:
  FrameExchange exchange_;
  std::unique_ptr<ScreenBuffer> screen_ = BlankScreen();  // the program's side
  std::unique_ptr<ScreenBuffer> frame_ = BlankScreen();   // the window's side
  std::uint64_t seen_ = 0;
};

TEST_F(FrameExchangeTest, UnchangedScreenBringsNothing) {
  EXPECT_TRUE(exchange_.TakeLatest(seen_, *frame_).Empty());
  exchange_.ScreenPublished(screen_->data(), DirtyRect{});
  EXPECT_TRUE(exchange_.TakeLatest(seen_, *frame_).Empty()) << "an empty change publishes nothing";
  EXPECT_EQ(exchange_.Generation(), 0u);
}

TEST_F(FrameExchangeTest, TakeBringsWhatChangedOnceOnly) {
  const DirtyRect box{10, 20, 30, 25};
  Fill(*screen_, box, COLOUR_LIGHT_RED);
  exchange_.ScreenPublished(screen_->data(), box);

  EXPECT_TRUE(SameRect(exchange_.TakeLatest(seen_, *frame_), box));
  EXPECT_EQ(*frame_, *screen_);
  EXPECT_TRUE(exchange_.TakeLatest(seen_, *frame_).Empty()) << "nothing new since the last take";
}

TEST_F(FrameExchangeTest, PublishesBetweenTakesAddUp) {
  const DirtyRect first{0, 0, 9, 9};
  const DirtyRect second{600, 400, 639, 479};
  Fill(*screen_, first, COLOUR_LIGHT_RED);
  exchange_.ScreenPublished(screen_->data(), first);
  Fill(*screen_, second, COLOUR_LIGHT_GREEN);
  exchange_.ScreenPublished(screen_->data(), second);

  EXPECT_TRUE(SameRect(exchange_.TakeLatest(seen_, *frame_), DirtyRect{0, 0, 639, 479}));
  EXPECT_EQ(*frame_, *screen_);
}

TEST_F(FrameExchangeTest, OnlyThePublishedRectangleTravels) {
  // A pixel changed but not reported stays behind: the exchange trusts the
  // rectangle and copies no more than it.
  (*screen_)[5] = COLOUR_WHITE;
  const DirtyRect box{100, 100, 101, 101};
  Fill(*screen_, box, COLOUR_LIGHT_GREEN);
  exchange_.ScreenPublished(screen_->data(), box);
  exchange_.TakeLatest(seen_, *frame_);
  EXPECT_EQ((*frame_)[5], COLOUR_BLACK);
  EXPECT_EQ((*frame_)[100 * SCREEN_WIDTH + 101], COLOUR_LIGHT_GREEN);
}

TEST(FrameExchangeWake, OnlyAPublishAfterTheAskWakesAndOnlyOnce) {
  int wakes = 0;
  FrameExchange exchange([&wakes] { ++wakes; });
  auto screen = BlankScreen();
  auto frame = BlankScreen();
  std::uint64_t seen = 0;
  const DirtyRect pixel{1, 1, 1, 1};

  exchange.ScreenPublished(screen->data(), pixel);
  EXPECT_EQ(wakes, 0) << "nobody asked";
  EXPECT_FALSE(exchange.WakeAtNextPublish(seen)) << "a state is waiting: no sleep";
  exchange.ScreenPublished(screen->data(), pixel);
  EXPECT_EQ(wakes, 0);

  exchange.TakeLatest(seen, *frame);
  EXPECT_TRUE(exchange.WakeAtNextPublish(seen));
  exchange.ScreenPublished(screen->data(), DirtyRect{});
  EXPECT_EQ(wakes, 0) << "an empty change publishes nothing";
  exchange.ScreenPublished(screen->data(), pixel);
  exchange.ScreenPublished(screen->data(), pixel);
  EXPECT_EQ(wakes, 1);
}

TEST(PackedColours, AreTheStandardPaletteAsOpaqueArgb) {
  // index: 0xAARRGGBB
  constexpr std::uint32_t EXPECTED[16] = {
      0xff000000, 0xff0000aa, 0xff00aa00, 0xff00aaaa, 0xffaa0000, 0xffaa00aa,
      0xffaa5500, 0xffaaaaaa, 0xff555555, 0xff5555ff, 0xff55ff55, 0xff55ffff,
      0xffff5555, 0xffff55ff, 0xffffff55, 0xffffffff};
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(PackedColours()[i], EXPECTED[i]) << "index " << i;
  EXPECT_EQ(PackedColours()[16], 0xff000000u) << "past the palette is black";
  EXPECT_EQ(PackedColours()[255], 0xff000000u);
}

TEST(PackRect, WritesTheRectangleAtThePitch) {
  auto frame = BlankScreen();
  (*frame)[static_cast<std::size_t>(7 * SCREEN_WIDTH + 3)] = COLOUR_LIGHT_RED;
  (*frame)[static_cast<std::size_t>(8 * SCREEN_WIDTH + 4)] = COLOUR_WHITE;
  constexpr std::size_t PITCH = 5;
  std::uint32_t pixels[2 * PITCH];
  std::fill(std::begin(pixels), std::end(pixels), 0x12345678u);
  PackRect(*frame, DirtyRect{3, 7, 4, 8}, pixels, PITCH);
  EXPECT_EQ(pixels[0], 0xffff5555u);
  EXPECT_EQ(pixels[1], 0xff000000u);
  EXPECT_EQ(pixels[2], 0x12345678u) << "beyond the rectangle's width";
  EXPECT_EQ(pixels[PITCH], 0xff000000u);
  EXPECT_EQ(pixels[PITCH + 1], 0xffffffffu);
}

// The program's thread draws each state as two boxes apart in one colour and
// publishes it; the presenter's thread takes states as fast as it can. Each
// state it holds must be exactly the one of the generation it was told: both
// boxes in that state's colour, never half of the next. ThreadSanitizer runs
// this too.
TEST(FrameExchangeThreads, PresenterOnlyEverHoldsPublishedStates) {
  constexpr int STATES = 2000;
  constexpr DirtyRect FIRST_BOX{0, 0, 9, 9};
  constexpr DirtyRect SECOND_BOX{190, 90, 199, 99};
  constexpr DirtyRect BOTH{0, 0, 199, 99};
  constexpr std::size_t FIRST_PIXEL = 0;
  constexpr std::size_t SECOND_PIXEL = 99 * SCREEN_WIDTH + 199;
  FrameExchange exchange;
  auto screen = BlankScreen();
  std::atomic<bool> published_all{false};

  std::thread program([&] {
    for (int state = 1; state <= STATES; ++state) {
      const auto colour = static_cast<ColourIndex>(state % 16);
      Fill(*screen, FIRST_BOX, colour);
      Fill(*screen, SECOND_BOX, colour);
      exchange.ScreenPublished(screen->data(), BOTH);
    }
    published_all.store(true);
  });

  auto frame = BlankScreen();
  std::uint64_t seen = 0;
  std::uint64_t takes = 0;
  std::uint64_t torn = 0;
  for (;;) {
    const bool last = published_all.load();
    if (!exchange.TakeLatest(seen, *frame).Empty()) {
      ++takes;
      const auto colour = static_cast<ColourIndex>(seen % 16);
      if ((*frame)[FIRST_PIXEL] != colour || (*frame)[SECOND_PIXEL] != colour) ++torn;
    }
    if (last) break;
  }
  program.join();

  EXPECT_EQ(torn, 0u) << "of " << takes << " takes";
  EXPECT_EQ(seen, static_cast<std::uint64_t>(STATES));
  EXPECT_EQ(*frame, *screen);
}

// A presenter that sleeps whenever there is nothing new must be woken for
// every state it has not seen: a lost wake would leave it asleep with the last
// state unshown. The sleep is bounded only to turn a lost wake into a failure.
TEST(FrameExchangeThreads, SleepingPresenterIsNeverLeftAsleepWithAStateUnseen) {
  constexpr int STATES = 5000;
  constexpr DirtyRect BOX{0, 0, 15, 15};
  std::counting_semaphore<> woken(0);
  FrameExchange exchange([&woken] { woken.release(); });
  auto screen = BlankScreen();

  std::thread program([&] {
    for (int state = 1; state <= STATES; ++state) {
      Fill(*screen, BOX, static_cast<ColourIndex>(state % 16));
      exchange.ScreenPublished(screen->data(), BOX);
      if (state % 4 == 0) std::this_thread::yield();  // lets the presenter fall asleep now and then
    }
  });

  auto frame = BlankScreen();
  std::uint64_t seen = 0;
  int sleeps = 0;
  bool stranded = false;
  while (seen < static_cast<std::uint64_t>(STATES)) {
    exchange.TakeLatest(seen, *frame);
    if (seen < static_cast<std::uint64_t>(STATES) && exchange.WakeAtNextPublish(seen)) {
      ++sleeps;
      if (!woken.try_acquire_for(std::chrono::seconds(30))) {
        stranded = true;
        break;
      }
    }
  }
  program.join();

  EXPECT_FALSE(stranded) << "asleep at generation " << seen << " after " << sleeps << " sleeps";
  EXPECT_EQ(*frame, *screen);
}

// The program's own publish points: text prints and pauses hand the screen
// over; drawing alone does not.
class PublishPointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearScreen();
    AttachListener(&exchange_);
    PublishFrame();
    exchange_.TakeLatest(seen_, *frame_);
  }
  void TearDown() override { DetachListener(&exchange_); }

  bool FrameMatchesScreen() {
    exchange_.TakeLatest(seen_, *frame_);
    return std::equal(frame_->begin(), frame_->end(), ScreenPixels());
  }

  FrameExchange exchange_;
  std::unique_ptr<ScreenBuffer> frame_ = BlankScreen();
  std::uint64_t seen_ = 0;
};

TEST_F(PublishPointsTest, DrawingIsHandedOverAtTheNextPrintOrPause) {
  FillBox(10, 10, 50, 50, COLOUR_LIGHT_RED);
  SetPoint(300.0f, 300.0f, COLOUR_LIGHT_GREEN);
  EXPECT_FALSE(FrameMatchesScreen()) << "no publish point yet";
  LocateText(30, 60);
  PrintText("Sorting");
  EXPECT_TRUE(FrameMatchesScreen());

  FillBox(0, 0, 460, 460, COLOUR_BLACK);
  LocateText(1, 59);
  PrintLine("Bubble Sort");
  EXPECT_TRUE(FrameMatchesScreen());

  SetPoint(1.0f, 1.0f, COLOUR_LIGHT_RED);
  SetNoKeyboard(true);
  Pause(WAIT_FOR_KEY);  // ends at once without a keyboard, after publishing
  SetNoKeyboard(false);
  EXPECT_TRUE(FrameMatchesScreen());
}

TEST_F(PublishPointsTest, AttachingCarriesTheWholeScreen) {
  // Drawn and handed over before the new listener comes: nothing of it is
  // left to hand over, but the new listener has never seen it.
  FillBox(20, 20, 40, 40, COLOUR_LIGHT_RED);
  PublishFrame();
  DetachListener(&exchange_);
  FillBox(200, 200, 210, 210, COLOUR_WHITE);
  PublishFrame();  // nowhere to go
  FrameExchange fresh;
  AttachListener(&fresh);
  PublishFrame();
  auto frame = BlankScreen();
  std::uint64_t seen = 0;
  fresh.TakeLatest(seen, *frame);
  EXPECT_TRUE(std::equal(frame->begin(), frame->end(), ScreenPixels()));
  DetachListener(&fresh);
}

}  // namespace
}  // namespace platform
