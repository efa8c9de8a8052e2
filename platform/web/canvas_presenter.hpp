#pragma once
// The canvas's side of the run: every published screen state goes into an
// RGBA copy of the screen that the page puts on its canvas, changed
// rectangle by changed rectangle; the run's moments go to the page.
#include <array>
#include <cstdint>
#include <limits>

#include "platform/run_listener.hpp"
#include "platform/screen.hpp"

namespace platform {

class CanvasPresenter final : public RunListener {
 public:
  static constexpr std::size_t BYTES = std::size_t{4} * SCREEN_WIDTH * SCREEN_HEIGHT;

  // Starts black and opaque, as the canvas.
  CanvasPresenter();

  void ScreenPublished(const ColourIndex* screen, const DirtyRect& changed) override;
  void EntryStarted(std::int32_t entry) override;
  // The status word is drawn before the timed phase starts: the canvas shows
  // it before the page stops for the timing.
  void TimedPhaseStarted() override;
  void TimedPhaseEnded() override;
  void EntryEnded(std::int32_t entry) override;

  // Row-major, 4 bytes a pixel in the canvas's order: red, green, blue, alpha.
  const std::uint8_t* Pixels() const { return pixels_.data(); }

 private:
  using Rgba = std::array<std::uint8_t, 4>;

  std::array<std::uint8_t, BYTES> pixels_;
  // The canvas's four bytes of every index a screen may hold, so that a
  // pixel is one copy of four bytes: a picture changes some 200,000 pixels.
  std::array<Rgba, std::numeric_limits<ColourIndex>::max() + 1> rgba_;
};

}  // namespace platform
