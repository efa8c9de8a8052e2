#pragma once
// Where published screen states go: the window's exchange, or anything else
// that wants every complete state of the screen as the program makes it.
#include "platform/screen.hpp"

namespace platform {

class FrameSink {
 public:
  virtual ~FrameSink() = default;

  // Program's thread. screen is a whole screen, row-major, and changed holds
  // every pixel that differs from the state published last (both start all
  // colour 0); it may be empty.
  virtual void Publish(const ColourIndex* screen, const DirtyRect& changed) = 0;
};

}  // namespace platform
