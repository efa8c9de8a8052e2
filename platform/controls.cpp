#include "platform/controls.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/keyboard.hpp"

namespace platform {
namespace {

std::atomic<bool> g_enabled{false};
std::atomic<bool> g_paused{false};
std::atomic<bool> g_step{false};
std::atomic<bool> g_skip{false};
std::atomic<bool> g_quit{false};
std::atomic<double> g_speed{1.0};
std::atomic<std::uint32_t> g_generation{0};
static_assert(std::atomic<double>::is_always_lock_free);

double Clamped(double speed) { return std::clamp(speed, MIN_SPEED, MAX_SPEED); }

// Only the key reader of one window or terminal changes the speed by keys,
// so a load and a store do not lose a change.
void ScaleSpeed(double factor) {
  g_speed.store(Clamped(g_speed.load() * factor));
  ++g_generation;
}

}  // namespace

void EnableControls(bool enabled) { g_enabled.store(enabled); }

bool ControlsEnabled() { return g_enabled.load(); }

void PressControlKey(ControlKey key) {
  if (!g_enabled.load()) {
    PressKey();
    return;
  }
  switch (key) {
    case ControlKey::PAUSE:
      // A step asked for and not taken is forgotten when the run goes on.
      if (g_paused.exchange(!g_paused.load())) g_step.store(false);
      ++g_generation;
      return;
    case ControlKey::STEP:
      // Not paused, the arrow is a key like any other.
      if (g_paused.load()) {
        g_step.store(true);
      } else {
        PressKey();
      }
      return;
    case ControlKey::FASTER:
      ScaleSpeed(2.0);
      return;
    case ControlKey::SLOWER:
      ScaleSpeed(0.5);
      return;
    case ControlKey::SKIP_ENTRY:
      g_skip.store(true);
      return;
    case ControlKey::QUIT:
      g_quit.store(true);
      return;
    case ControlKey::OTHER:
      PressKey();
      return;
  }
}

void SetSpeed(double speed) {
  g_speed.store(Clamped(speed));
  ++g_generation;
}

double Speed() { return g_speed.load(); }

bool Paused() { return g_paused.load(); }

bool TakeStep() { return g_step.exchange(false); }

bool ShownRunCut() { return g_skip.load() || g_quit.load(); }

void ClearSkip() { g_skip.store(false); }

bool QuitRequested() { return g_quit.load(); }

std::uint32_t ControlsGeneration() { return g_generation.load(); }

std::string ControlsTitle(std::string_view program_name) {
  std::string title(program_name);
  const bool paused = g_paused.load();
  const double speed = g_speed.load();
  if (!paused && speed == 1.0) return title;
  title += " (";
  if (paused) title += "paused";
  if (speed != 1.0) {
    char text[32];
    std::snprintf(text, sizeof text, "%sspeed %gx", paused ? ", " : "", speed);
    title += text;
  }
  title += ')';
  return title;
}

void ResetControls() {
  g_enabled.store(false);
  g_paused.store(false);
  g_step.store(false);
  g_skip.store(false);
  g_quit.store(false);
  g_speed.store(1.0);
  ++g_generation;
}

}  // namespace platform
