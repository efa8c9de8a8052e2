#pragma once
// The run under the user's hand (--controls): pause, step, speed, skip the
// shown run, quit. Whoever sees a key (the window, the terminal's reader, a
// page) hands it here with its identity; the pauses, the plot and the driver
// read the state. Without controls every key presses the key marker, exactly
// as before. Lock-free atomics only: any thread may feed it, and it needs
// no thread of its own.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class ControlKey {
  PAUSE,       // Space: pause, and go on
  STEP,        // Right arrow or '.': while paused, the next picture
  FASTER,      // '+' (or '='): double the speed
  SLOWER,      // '-': halve it
  SKIP_ENTRY,  // 'n': end the current entry's shown run at once
  QUIT,        // Escape, 'q', the window's close button: end the program
  OTHER,       // any other key: the key marker, as without controls
};

inline constexpr double MIN_SPEED = 0.1;
inline constexpr double MAX_SPEED = 10.0;

// Set before the program's first pause; off by default.
void EnableControls(bool enabled);
bool ControlsEnabled();

// A key press, with its meaning. Without controls, and for OTHER, the key
// marker is pressed (see keyboard.hpp).
void PressControlKey(ControlKey key);

// Every pause of the animation lasts its length divided by the speed,
// clamped to MIN_SPEED..MAX_SPEED. 1 by default, with or without controls.
void SetSpeed(double speed);
double Speed();

bool Paused();
// While paused: whether a step was asked for, which this takes.
bool TakeStep();
// The current entry's shown run is to end: pictures and pauses are skipped
// until the next entry begins (ClearSkip), or for good once quitting.
bool ShownRunCut();
void ClearSkip();
bool QuitRequested();

// Moves on at every change of the pause or the speed, so that a window can
// tell when to write its title again.
std::uint32_t ControlsGeneration();

// The window's title: the program's name, then "paused" and the speed when
// they are not the defaults: "sortbench (paused, speed 2x)".
std::string ControlsTitle(std::string_view program_name);

// Everything back as at start: no controls, speed 1, nothing asked for.
void ResetControls();

}  // namespace platform
