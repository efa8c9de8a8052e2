#pragma once
// What the run does, as the run itself tells it, for whoever follows it: the
// window's exchange takes the complete screen states, the recorder makes
// frames of them and finds where entries begin and end, the sound plays the
// pictures. Nothing here reads the screen to learn what happens.
//
// Every call comes on the program's thread, at the moment it names; a
// listener that needs the time reads the clock. Listeners must be quick:
// the program waits for none of them.
#include <cstdint>
#include <span>

#include "platform/screen.hpp"

namespace platform {

// Elements 1..n of an array, in order: element i is values[i - 1].
using ArrayValues = std::span<const std::int32_t>;

class RunListener {
 public:
  virtual ~RunListener() = default;

  // A complete state of the screen, at a publish point. screen is a whole
  // screen, row-major, and changed holds every pixel that differs from the
  // state published last (both start all colour 0); it may be empty.
  virtual void ScreenPublished(const ColourIndex* /*screen*/, const DirtyRect& /*changed*/) {}

  // An entry begins, before anything of it is on the screen.
  virtual void EntryStarted(std::int32_t /*entry*/) {}
  // Just before the first clock reading of an entry's timing, and just after
  // the last.
  virtual void TimedPhaseStarted() {}
  virtual void TimedPhaseEnded() {}
  // The array the shown run starts from, before the routine's first picture.
  virtual void ShownRunStarted(ArrayValues /*values*/) {}
  // A picture of the array is drawn and is about to be shown for pause_ms.
  virtual void PictureDrawn(ArrayValues /*values*/, std::int32_t /*pause_ms*/) {}
  // The end state is marked over the last picture and is about to be shown
  // for pause_ms, which a key may cut short.
  virtual void EndStateMarked(ArrayValues /*values*/, std::int32_t /*pause_ms*/) {}
  // The entry is over: its last pause has ended, cut short or not.
  virtual void EntryEnded(std::int32_t /*entry*/) {}
};

}  // namespace platform
