/*
 * A process-wide key marker and a looking flag, both atomic, so any thread may press, test or
 * look.
 */
#include "platform/keyboard.hpp"

#include <atomic>

namespace platform {
namespace {

std::atomic<bool> g_key_marker{false};
std::atomic<bool> g_looking{false};
std::atomic<void (*)()> g_looking_listener{nullptr};

}  // namespace

void PressKey() { g_key_marker.store(true, std::memory_order_release); }

// Reading and clearing in one step answers each press at most once.
bool TestAndClearKey() { return g_key_marker.exchange(false, std::memory_order_acq_rel); }

bool KeyPressed() { return g_key_marker.load(std::memory_order_acquire); }

void LookForKeys(bool looking) {
  // The listener hears only real changes; setting the same state again returns early.
  if (g_looking.exchange(looking) == looking) return;
  if (void (*listener)() = g_looking_listener.load(); listener != nullptr) listener();
}

bool LookingForKeys() { return g_looking.load(); }

void SetLookingListener(void (*listener)()) { g_looking_listener.store(listener); }

}  // namespace platform
