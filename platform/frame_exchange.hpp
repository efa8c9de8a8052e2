#pragma once
// The hand-over of screen states from the program's thread to the window's:
// the program publishes a complete state, the window takes the latest one
// whenever it is ready. Neither side ever sees a state half written, and
// taking an unchanged state costs one atomic load. While nothing changes the
// window's thread may sleep; the next publish then wakes it.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#if !SORTBENCH_ONE_THREAD
#include <mutex>
#endif

#include "platform/run_listener.hpp"
#include "platform/screen.hpp"

namespace platform {

#if SORTBENCH_ONE_THREAD
// A build with one thread (the browser's, whose C++ library has no mutex):
// both sides run on it, so nothing is shared at the same time.
struct ExchangeLock {
  void lock() {}
  void unlock() {}
};
#else
using ExchangeLock = std::mutex;
#endif

inline constexpr std::size_t SCREEN_PIXELS =
    static_cast<std::size_t>(SCREEN_WIDTH) * static_cast<std::size_t>(SCREEN_HEIGHT);

using ScreenBuffer = std::array<ColourIndex, SCREEN_PIXELS>;

class FrameExchange final : public RunListener {
 public:
  // wake is called on the program's thread, at the first publish after the
  // window's thread asked for it.
  explicit FrameExchange(std::function<void()> wake = {});
  FrameExchange(const FrameExchange&) = delete;
  FrameExchange& operator=(const FrameExchange&) = delete;

  // Program's thread. screen is a whole screen, row-major, and changed holds
  // every pixel that differs from the state published last (both start all
  // colour 0). Nothing changed, nothing published.
  void ScreenPublished(const ColourIndex* screen, const DirtyRect& changed) override;

  // Window's thread. When a state newer than generation `seen` was published,
  // brings frame up to it, moves seen on and returns the pixels that changed
  // since the last take; otherwise returns an empty rectangle.
  DirtyRect TakeLatest(std::uint64_t& seen, ScreenBuffer& frame);

  // Window's thread, before it sleeps with nothing to show: asks to be woken
  // at the next publish. False, asking nothing, when a state newer than
  // generation seen is there already, so that no publish goes unnoticed.
  bool WakeAtNextPublish(std::uint64_t seen);

  std::uint64_t Generation() const { return generation_.load(); }

 private:
  const std::function<void()> wake_;
  ExchangeLock mutex_;
  // On the heap: an exchange may live on a thread's stack, which may be small
  // (ulimit -s), and a whole screen is 300 KiB.
  const std::unique_ptr<ScreenBuffer> shared_;
  DirtyRect pending_;  // changed since the last take
  // Sequentially consistent, both: the window's thread writes wake_wanted_
  // and then reads generation_, the program's thread the other way round,
  // and at least one of them must see the other's write.
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<bool> wake_wanted_{false};
};

// Copies the rectangle (inclusive, within the screen) from one whole screen
// to another.
void CopyRect(const ColourIndex* from, ColourIndex* to, const DirtyRect& rect);

// The screen's colours as 0xAARRGGBB words, opaque, for each possible index;
// indices past the palette show as black.
using PackedPalette = std::array<std::uint32_t, 256>;
const PackedPalette& PackedColours();

// Writes the rectangle of frame as packed colours into pixels, whose rows are
// pitch words apart and whose first word is the rectangle's top-left pixel.
void PackRect(const ScreenBuffer& frame, const DirtyRect& rect, std::uint32_t* pixels,
              std::size_t pitch);

}  // namespace platform
