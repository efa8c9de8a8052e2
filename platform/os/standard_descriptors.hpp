#pragma once

namespace platform {

// Standard input, output or error that the process was started without is
// held by /dev/null, on which reading or writing fails as on a closed one,
// so that no file opened later takes its number (and the program's text
// lands in it). RunApplication does it first; a program without it calls it
// before it opens anything.
void HoldClosedStandardDescriptors();

}  // namespace platform
