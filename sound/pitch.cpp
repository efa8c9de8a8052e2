/*
 * Clamps the value to 1..460, scales it to 0..1 and raises the 10:1 frequency ratio to that power:
 * 1 gives 120 Hz.
 */
#include "sound/pitch.hpp"

#include <algorithm>
#include <cmath>

namespace sound {

double FrequencyOf(std::int32_t value) {
  const std::int32_t v = std::clamp(value, LOWEST_VALUE, HIGHEST_VALUE);
  const double position =
      static_cast<double>(v - LOWEST_VALUE) / static_cast<double>(HIGHEST_VALUE - LOWEST_VALUE);
  return LOWEST_HZ * std::pow(HIGHEST_HZ / LOWEST_HZ, position);
}

}  // namespace sound
