#pragma once
// What the run sounds, learnt from the run itself: each picture of a shown run
// sounds the values it changed since the picture before it; the end state's
// mark sounds a sweep through the array, low index to high, for as long as
// its pause lasts, and a key that cuts the pause short cuts the sweep; the
// entry's first picture, its timing and the key waits are silent.
#include <functional>
#include <vector>

#include "platform/run_listener.hpp"
#include "sound/sound_command.hpp"

namespace sound {

class RunSounds : public platform::RunListener {
 public:
  // play is called on the program's thread, at the moment the command is for.
  explicit RunSounds(std::function<void(const SoundCommand&)> play);

  void EntryStarted(std::int32_t entry) override;
  void TimedPhaseStarted() override;
  void ShownRunStarted(platform::ArrayValues values) override;
  void PictureDrawn(platform::ArrayValues values, std::int32_t pause_ms) override;
  void EndStateMarked(platform::ArrayValues values, std::int32_t pause_ms) override;
  void EntryEnded(std::int32_t entry) override;

 private:
  const std::function<void(const SoundCommand&)> play_;
  bool shown_run_ = false;
  std::vector<std::int32_t> previous_;  // the shown run's last picture
};

// The sweep's points: the values at SWEEP_POINTS places spread evenly over
// the array, first and last included (all of them for a shorter array).
SoundCommand SweepThrough(platform::ArrayValues values, std::int32_t gate_ms);

}  // namespace sound
