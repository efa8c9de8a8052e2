/*
 * Keeps an RGBA copy of the screen for the page's canvas. The constructor builds a four-byte
 * lookup for every possible index and paints the copy opaque black. ScreenPublished clips the
 * changed rectangle and converts only its pixels, then asks the page to redraw that rectangle. The
 * other methods pass the run's moments on to the page.
 */
#include "platform/web/canvas_presenter.hpp"

#include <algorithm>
#include <cstring>

#include "platform/web/browser.hpp"

namespace platform {
namespace {

constexpr std::uint8_t OPAQUE = 255;

// Indices past the palette show as black, as in the window.
Rgb ColourOf(ColourIndex index) {
  // Indices 16 through 255 all map to black.
  return index < PALETTE.size() ? PALETTE[index] : PALETTE[COLOUR_BLACK];
}

}  // namespace

CanvasPresenter::CanvasPresenter() {
  for (std::size_t index = 0; index < rgba_.size(); ++index) {
    const Rgb colour = ColourOf(static_cast<ColourIndex>(index));
    rgba_[index] = {colour.red, colour.green, colour.blue, OPAQUE};
  }
  for (std::size_t i = 0; i < BYTES; i += 4) {
    std::memcpy(&pixels_[i], rgba_[COLOUR_BLACK].data(), sizeof(Rgba));
  }
}

void CanvasPresenter::ScreenPublished(const ColourIndex* screen, const DirtyRect& changed) {
  const DirtyRect rect{std::max(changed.x1, 0), std::max(changed.y1, 0),
                       std::min(changed.x2, SCREEN_WIDTH - 1),
                       std::min(changed.y2, SCREEN_HEIGHT - 1)};
  // The empty default rectangle stays empty after clipping (x1 = 640 > x2 = 639), so nothing is
  // converted or presented.
  if (rect.Empty()) return;
  for (int y = rect.y1; y <= rect.y2; ++y) {
    const auto row = static_cast<std::size_t>(y) * SCREEN_WIDTH;
    for (int x = rect.x1; x <= rect.x2; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x);
      // Any byte in screen is a valid subscript, since rgba_ has an entry for every ColourIndex
      // value.
      std::memcpy(&pixels_[4 * at], rgba_[screen[at]].data(), sizeof(Rgba));
    }
  }
  browser::present(rect.x1, rect.y1, rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1);
}

void CanvasPresenter::EntryStarted(std::int32_t entry) { browser::entry_started(entry); }

void CanvasPresenter::TimedPhaseStarted() {
  browser::show_frame();
  browser::timed_phase(1);
}

void CanvasPresenter::TimedPhaseEnded() { browser::timed_phase(0); }

void CanvasPresenter::EntryEnded(std::int32_t entry) { browser::entry_ended(entry); }

}  // namespace platform
