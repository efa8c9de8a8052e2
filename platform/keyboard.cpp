#include "platform/keyboard.hpp"

#include <atomic>

namespace platform {
namespace {

std::atomic<bool> g_key_marker{false};

}  // namespace

void PressKey() { g_key_marker.store(true, std::memory_order_release); }

bool TestAndClearKey() { return g_key_marker.exchange(false, std::memory_order_acq_rel); }

}  // namespace platform
