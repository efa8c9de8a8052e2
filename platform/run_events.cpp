/*
 * Keeps one list of listeners and hands each published screen and each announcement to all of
 * them, in attach order, on the calling thread; the list is a function-local static made on first
 * use.
 */
#include "platform/run_events.hpp"

#include <algorithm>
#include <vector>

#include "platform/screen.hpp"

namespace platform {
namespace {

// Changed only on the program's thread or while it is not running, so the
// program's thread reads it without locking.
std::vector<RunListener*>& Listeners() {
  static std::vector<RunListener*> listeners;
  return listeners;
}

template <typename Call>
void Tell(const Call& call) {
  // A listener that attaches or detaches from inside a call changes the vector this loop walks.
  for (RunListener* listener : Listeners()) call(*listener);
}

}  // namespace

void AttachListener(RunListener* listener) {
  auto& listeners = Listeners();
  // A pointer already listed returns before the screen is marked, so attaching it again neither
  // doubles its calls nor forces a whole-screen publish.
  if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) return;
  MarkDirty(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
  listeners.push_back(listener);
}

void DetachListener(RunListener* listener) { std::erase(Listeners(), listener); }

void PublishFrame() {
  // With no listener the dirty area is left untaken.
  if (Listeners().empty()) return;
  // Taken once, so every listener is handed the same rectangle.
  const DirtyRect changed = TakeDirtyRect();
  Tell([&](RunListener& l) { l.ScreenPublished(ScreenPixels(), changed); });
}

void AnnounceEntryStarted(std::int32_t entry) {
  Tell([&](RunListener& l) { l.EntryStarted(entry); });
}

void AnnounceTimedPhaseStarted() {
  Tell([](RunListener& l) { l.TimedPhaseStarted(); });
}

void AnnounceTimedPhaseEnded() {
  Tell([](RunListener& l) { l.TimedPhaseEnded(); });
}

void AnnounceShownRunStarted(ArrayValues values) {
  Tell([&](RunListener& l) { l.ShownRunStarted(values); });
}

void AnnouncePictureDrawn(ArrayValues values, std::int32_t pause_ms) {
  Tell([&](RunListener& l) { l.PictureDrawn(values, pause_ms); });
}

void AnnounceEndStateMarked(ArrayValues values, std::int32_t pause_ms) {
  Tell([&](RunListener& l) { l.EndStateMarked(values, pause_ms); });
}

void AnnounceEntryEnded(std::int32_t entry) {
  Tell([&](RunListener& l) { l.EntryEnded(entry); });
}

}  // namespace platform
