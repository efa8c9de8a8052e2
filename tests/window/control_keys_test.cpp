// What the window's events mean under the controls.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/os/window_events.hpp"

namespace platform {
namespace {

// Builds a key-down event with only its type and key code set and every other field zeroed, so
// PressesKey and ControlKeyOf are judged on the key alone.
SDL_Event KeyDown(SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  return event;
}

// Several keys can share a meaning: right arrow, full stop and keypad full stop all STEP. Keys
// outside the controls (a, left arrow, return) still count as presses but mean OTHER.
TEST(ControlKeyOf, EachKeyOfTheControls) {
  const std::pair<SDL_Keycode, ControlKey> keys[] = {
      {SDLK_SPACE, ControlKey::PAUSE},       {SDLK_RIGHT, ControlKey::STEP},
      {SDLK_PERIOD, ControlKey::STEP},       {SDLK_KP_PERIOD, ControlKey::STEP},
      {SDLK_PLUS, ControlKey::FASTER},       {SDLK_KP_PLUS, ControlKey::FASTER},
      {SDLK_EQUALS, ControlKey::FASTER},     {SDLK_MINUS, ControlKey::SLOWER},
      {SDLK_KP_MINUS, ControlKey::SLOWER},   {SDLK_n, ControlKey::SKIP_ENTRY},
      {SDLK_ESCAPE, ControlKey::QUIT},       {SDLK_q, ControlKey::QUIT},
      {SDLK_a, ControlKey::OTHER},           {SDLK_LEFT, ControlKey::OTHER},
      {SDLK_RETURN, ControlKey::OTHER},
  };
  for (const auto& [key, meaning] : keys) {
    const SDL_Event event = KeyDown(key);
    EXPECT_TRUE(PressesKey(event)) << SDL_GetKeyName(key);
    EXPECT_EQ(ControlKeyOf(event), meaning) << SDL_GetKeyName(key);
  }
}

// A close request from the window is not a key press, yet it ends the program the same way Escape
// or q does.
TEST(ControlKeyOf, TheCloseRequestQuits) {
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  EXPECT_EQ(ControlKeyOf(close), ControlKey::QUIT);
}

}  // namespace
}  // namespace platform
