#include "platform/os/temporary_files.hpp"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/os/ending_signals.hpp"

namespace platform {
namespace {

// What the handler reads, in a form it may read at any moment: a path is
// written only while its slot is not armed.
struct Slot {
  std::atomic<bool> armed{false};
  char path[PATH_MAX];
};
static_assert(std::atomic<bool>::is_always_lock_free);

// More than either program ever holds at once (one output, and a probe).
constexpr std::size_t SLOTS = 8;
constexpr std::size_t NO_SLOT = SLOTS;
Slot g_slots[SLOTS];

struct Replaced {
  int signal_number;
  struct sigaction previous;
};

// Who holds what, and the handlers to put back; never touched by a handler.
std::mutex g_mutex;
bool g_taken[SLOTS] = {};
int g_held = 0;
std::vector<Replaced> g_replaced;

extern "C" void RemoveAndEnd(int signal_number) {
  RemoveTemporaryFilesNow();
  // Installed to run once: still blocked here, the signal is taken with its
  // default action as soon as this returns.
  std::raise(signal_number);
}

void InstallHandlers() {
  struct sigaction action {};
  action.sa_handler = RemoveAndEnd;
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  sigfillset(&action.sa_mask);  // one cleanup, not a second over it
  const sigset_t ending = EndingSignals();
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (sigismember(&ending, signal_number) != 1) continue;
    struct sigaction previous {};
    if (InstallUnlessTaken(signal_number, action, previous)) {
      g_replaced.push_back({signal_number, previous});
    }
  }
}

void PutHandlersBack() {
  for (const Replaced& r : g_replaced) sigaction(r.signal_number, &r.previous, nullptr);
  g_replaced.clear();
}

}  // namespace

void RemoveTemporaryFilesNow() {
  for (Slot& slot : g_slots) {
    if (slot.armed.load()) unlink(slot.path);
  }
}

HeldTemporaryFile::HeldTemporaryFile() : slot_(NO_SLOT) {
  const std::lock_guard lock(g_mutex);
  for (std::size_t i = 0; i < SLOTS; ++i) {
    if (!g_taken[i]) {
      g_taken[i] = true;
      slot_ = i;
      break;
    }
  }
  if (g_held++ == 0) InstallHandlers();
}

HeldTemporaryFile::~HeldTemporaryFile() {
  Gone();
  const std::lock_guard lock(g_mutex);
  if (slot_ != NO_SLOT) g_taken[slot_] = false;
  if (--g_held == 0) PutHandlersBack();
}

void HeldTemporaryFile::Made(const char* path) {
  if (slot_ == NO_SLOT || std::strlen(path) >= PATH_MAX) return;
  Slot& slot = g_slots[slot_];
  std::strcpy(slot.path, path);
  slot.armed.store(true);
}

void HeldTemporaryFile::Gone() {
  if (slot_ != NO_SLOT) g_slots[slot_].armed.store(false);
}

}  // namespace platform
