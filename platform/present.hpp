#pragma once
// The screen is shown in the window only in complete states: the program's
// thread publishes one at every pause and key wait and after every text print,
// and the window's thread presents the latest.

namespace platform {

void PublishFrame();

}  // namespace platform
