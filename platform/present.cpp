#include "platform/present.hpp"

#include <atomic>

#include "platform/frame_exchange.hpp"
#include "platform/screen.hpp"

namespace platform {
namespace {

std::atomic<FrameExchange*> g_target{nullptr};

}  // namespace

void PublishFrame() {
  FrameExchange* target = g_target.load(std::memory_order_acquire);
  if (target == nullptr) return;
  target->Publish(ScreenPixels(), TakeDirtyRect());
}

void SetPublishTarget(FrameExchange* exchange) {
  MarkDirty(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
  g_target.store(exchange, std::memory_order_release);
}

}  // namespace platform
