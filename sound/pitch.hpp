#pragma once
// The pitch at which a value sounds: 120 Hz for 1 up to 1200 Hz for 460, the
// same ratio for every step, so that the whole array spans one decade (a
// little over three octaves) and the ear hears value order as pitch order.
#include <cstdint>

namespace sound {

inline constexpr double LOWEST_HZ = 120.0;
inline constexpr double HIGHEST_HZ = 1200.0;
inline constexpr std::int32_t LOWEST_VALUE = 1;
inline constexpr std::int32_t HIGHEST_VALUE = 460;

// Values outside 1..460 sound at the nearer end.
double FrequencyOf(std::int32_t value);

}  // namespace sound
