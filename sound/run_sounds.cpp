/*
 * Turns the run's listener calls into commands handed to play_. Each shown picture becomes one
 * TONES command for the values ChangedValues finds against previous_, the end-state mark one
 * SWEEP, a timed phase a SILENCE and an entry's end an END_SWEEP; shown_run_ keeps every picture
 * silent until ShownRunStarted sets previous_.
 */
#include "sound/run_sounds.hpp"

#include <algorithm>
#include <utility>

#include "sound/changed_values.hpp"

namespace sound {
namespace {

SoundCommand Command(SoundCommand::Kind kind) {
  SoundCommand command;
  command.kind = kind;
  return command;
}

}  // namespace

RunSounds::RunSounds(std::function<void(const SoundCommand&)> play) : play_(std::move(play)) {}

void RunSounds::EntryStarted(std::int32_t) { shown_run_ = false; }

void RunSounds::TimedPhaseStarted() { play_(Command(SoundCommand::Kind::SILENCE)); }

void RunSounds::ShownRunStarted(platform::ArrayValues values) {
  previous_.assign(values.begin(), values.end());
  shown_run_ = true;
}

void RunSounds::PictureDrawn(platform::ArrayValues values, std::int32_t pause_ms) {
  if (!shown_run_) return;
  const std::vector<std::int32_t> changed = ChangedValues(previous_, values, MAX_TONES_PER_PICTURE);
  // previous_ moves on even when nothing changed, so each picture is compared with the one just
  // before it.
  previous_.assign(values.begin(), values.end());
  if (changed.empty()) return;
  SoundCommand tones = Command(SoundCommand::Kind::TONES);
  tones.gate_ms = pause_ms;
  tones.count = static_cast<std::int32_t>(changed.size());
  std::transform(changed.begin(), changed.end(), tones.values.begin(),
                 [](std::int32_t value) { return static_cast<std::int16_t>(value); });
  play_(tones);
}

void RunSounds::EndStateMarked(platform::ArrayValues values, std::int32_t pause_ms) {
  // Cleared before the sweep, so later pictures add no tones over it.
  shown_run_ = false;
  play_(SweepThrough(values, pause_ms));
}

void RunSounds::EntryEnded(std::int32_t) {
  shown_run_ = false;
  play_(Command(SoundCommand::Kind::END_SWEEP));
}

SoundCommand SweepThrough(platform::ArrayValues values, std::int32_t gate_ms) {
  SoundCommand sweep = Command(SoundCommand::Kind::SWEEP);
  sweep.gate_ms = gate_ms;
  const std::size_t n = values.size();
  const std::size_t points = std::min<std::size_t>(n, SWEEP_POINTS);
  sweep.count = static_cast<std::int32_t>(points);
  for (std::size_t j = 0; j < points; ++j) {
    // Integer spread over 0..n-1: for n = 460, j = 1 lands on 459 / 63 = 7 and j = 63 on 459; a
    // one-element array skips the division by zero, and an empty one gives count 0.
    const std::size_t place = points == 1 ? 0 : j * (n - 1) / (points - 1);
    sweep.values[j] = static_cast<std::int16_t>(values[place]);
  }
  return sweep;
}

}  // namespace sound
