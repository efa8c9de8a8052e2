/*
 * PublishFrame sends the changed area to the one sink that SetPublishTarget stores, a release
 * store paired with an acquire load.
 */
#include "platform/present.hpp"

#include <atomic>

#include "platform/frame_sink.hpp"
#include "platform/screen.hpp"

namespace platform {
namespace {

std::atomic<FrameSink*> g_target{nullptr};

}  // namespace

void PublishFrame() {
  FrameSink* target = g_target.load(std::memory_order_acquire);
  if (target == nullptr) return;
  target->Publish(ScreenPixels(), TakeDirtyRect());
}

void SetPublishTarget(FrameSink* sink) {
  // Marked before the store, so the sink's first publish carries the whole screen.
  MarkDirty(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
  g_target.store(sink, std::memory_order_release);
}

}  // namespace platform
