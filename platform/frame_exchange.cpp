/*
 * Hands screen states from the program's thread to the window's. A publish copies only the changed
 * rectangle into the shared buffer, widens the pending rectangle and bumps the generation, all
 * under one lock. A take copies the pending rectangle out and resets it. The colour table is
 * packed once, at compile time.
 */
#include "platform/frame_exchange.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {
namespace {

DirtyRect Union(const DirtyRect& a, const DirtyRect& b) {
  // An empty side adds nothing, so its coordinates never widen the union.
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2),
          std::max(a.y2, b.y2)};
}

DirtyRect ClippedToScreen(const DirtyRect& rect) {
  return {std::max(rect.x1, 0), std::max(rect.y1, 0), std::min(rect.x2, SCREEN_WIDTH - 1),
          std::min(rect.y2, SCREEN_HEIGHT - 1)};
}

std::size_t Offset(int x, int y) {
  return static_cast<std::size_t>(y) * SCREEN_WIDTH + static_cast<std::size_t>(x);
}

constexpr std::uint32_t Packed(const Rgb& colour) {
  return 0xff000000u | static_cast<std::uint32_t>(colour.red) << 16 |
         static_cast<std::uint32_t>(colour.green) << 8 | colour.blue;
}

constexpr PackedPalette MakePackedColours() {
  PackedPalette packed{};
  // Black first, so every index past the palette stays black.
  packed.fill(Packed(PALETTE[COLOUR_BLACK]));
  for (std::size_t i = 0; i < PALETTE.size(); ++i) packed[i] = Packed(PALETTE[i]);
  return packed;
}

constexpr PackedPalette PACKED_COLOURS = MakePackedColours();

}  // namespace

FrameExchange::FrameExchange(std::function<void()> wake)
    : wake_(std::move(wake)), shared_(std::make_unique<ScreenBuffer>()) {
  // The shared screen starts in the same state that the first changed rectangle is measured
  // against.
  shared_->fill(COLOUR_BLACK);
}

void FrameExchange::ScreenPublished(const ColourIndex* screen, const DirtyRect& changed) {
  const DirtyRect rect = ClippedToScreen(changed);
  if (rect.Empty()) return;
  {
    const std::lock_guard lock(mutex_);
    CopyRect(screen, shared_->data(), rect);
    pending_ = Union(pending_, rect);
    // The generation changes only under the lock, so a taker holding it sees a generation that
    // matches pending_.
    generation_.fetch_add(1);
  }
  // The plain load first: while the window is busy, publishing writes nothing
  // more that both threads share.
  if (wake_wanted_.load() && wake_wanted_.exchange(false) && wake_) wake_();
}

DirtyRect FrameExchange::TakeLatest(std::uint64_t& seen, ScreenBuffer& frame) {
  // The unlocked look keeps an unchanged screen free of locking.
  if (generation_.load() == seen) return {};
  const std::lock_guard lock(mutex_);
  // pending_ holds the union of every publish since the last take, so one take catches up over
  // several publishes.
  const DirtyRect rect = std::exchange(pending_, DirtyRect{});
  CopyRect(shared_->data(), frame.data(), rect);
  // Relaxed is enough here: the lock orders this load after every increment it could miss.
  seen = generation_.load(std::memory_order_relaxed);
  return rect;
}

bool FrameExchange::WakeAtNextPublish(std::uint64_t seen) {
  // The request is stored before the generation is read. If a publish slipped in already, the
  // request is withdrawn and false tells the caller to take it instead of sleeping.
  wake_wanted_.store(true);
  if (generation_.load() == seen) return true;
  wake_wanted_.store(false);
  return false;
}

void CopyRect(const ColourIndex* from, ColourIndex* to, const DirtyRect& rect) {
  if (rect.Empty()) return;
  const auto width = static_cast<std::size_t>(rect.x2 - rect.x1 + 1);
  for (int y = rect.y1; y <= rect.y2; ++y) {
    std::memcpy(to + Offset(rect.x1, y), from + Offset(rect.x1, y), width);
  }
}

const PackedPalette& PackedColours() { return PACKED_COLOURS; }

void PackRect(const ScreenBuffer& frame, const DirtyRect& rect, std::uint32_t* pixels,
              std::size_t pitch) {
  if (rect.Empty()) return;
  const auto width = static_cast<std::size_t>(rect.x2 - rect.x1 + 1);
  for (int y = rect.y1; y <= rect.y2; ++y) {
    const ColourIndex* source = frame.data() + Offset(rect.x1, y);
    // The rectangle's top-left lands at pixels[0]. For example, with y1 = 5, row 6 starts at
    // pixels[pitch].
    std::uint32_t* target = pixels + static_cast<std::size_t>(y - rect.y1) * pitch;
    for (std::size_t x = 0; x < width; ++x) target[x] = PACKED_COLOURS[source[x]];
  }
}

}  // namespace platform
