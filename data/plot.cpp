/*
 * Draws the test array as one point per element in the plot square, tells the run's listeners
 * about the picture, then pauses.
 */
#include "data/plot.hpp"

#include "data/sort_data.hpp"
#include "platform/controls.hpp"
#include "platform/pause.hpp"
#include "platform/run_events.hpp"
#include "platform/screen.hpp"

namespace sortbench {

void PlotArray(ArrayView array, std::int32_t pause_ms) {
  if (ShowPlots == 0) return;
  // The user ended the shown run (--controls): the routine runs on unplotted.
  if (platform::ShownRunCut()) return;
  // The whole square is wiped first, or points of the previous picture would stay beside the new
  // ones.
  platform::FillBox(0, 0, ELEMENT_COUNT, ELEMENT_COUNT, platform::COLOUR_BLACK);
  for (std::int32_t i = 1; i <= ELEMENT_COUNT; ++i) {
    platform::SetPoint(static_cast<float>(i), static_cast<float>(array[i]),
                       platform::COLOUR_LIGHT_RED);
  }
  platform::AnnouncePictureDrawn(array.Values(), platform::PacedMs(pause_ms));
  platform::Pause(pause_ms);
}

}  // namespace sortbench
