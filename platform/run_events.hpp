#pragma once
// The run's publish points and announcements, handed to every attached
// listener (see RunListener). The screen goes out only in complete states:
// the program's thread publishes one at every pause and key wait and after
// every text print.
#include <cstdint>

#include "platform/run_listener.hpp"

namespace platform {

// Attaches a listener (once; attaching it again changes nothing) or detaches
// it. Call these on the program's thread, or while it is not running. After
// an attach the whole screen counts as changed, so that the next publish
// carries all of it.
void AttachListener(RunListener* listener);
void DetachListener(RunListener* listener);

// Hands what changed on the screen since the last publish to every listener;
// without one it does nothing.
void PublishFrame();

void AnnounceEntryStarted(std::int32_t entry);
void AnnounceTimedPhaseStarted();
void AnnounceTimedPhaseEnded();
void AnnounceShownRunStarted(ArrayValues values);
void AnnouncePictureDrawn(ArrayValues values, std::int32_t pause_ms);
void AnnounceEndStateMarked(ArrayValues values, std::int32_t pause_ms);
void AnnounceEntryEnded(std::int32_t entry);

}  // namespace platform
