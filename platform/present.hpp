#pragma once
// The screen is shown in the window only in complete states: the program's
// thread publishes one at every pause and key wait and after every text print,
// and the window's thread presents the latest.

namespace platform {

class FrameSink;

// Hands what changed on the screen since the last publish to the attached
// sink; without one it does nothing.
void PublishFrame();

// Attaches the sink that takes the published states: the exchange that the
// window takes them from, or a recording (nullptr detaches). Call it on the
// program's thread, or while that is not running; the whole screen then
// counts as changed, so the next publish carries all of it.
void SetPublishTarget(FrameSink* sink);

}  // namespace platform
