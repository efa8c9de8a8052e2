#pragma once
// Which values a picture sounds: those of the elements that changed since the
// picture before it, and of a picture that changed many, an evenly spread
// choice, so that a long pass is heard as its shape rather than as a burst.
#include <cstdint>
#include <span>
#include <vector>

namespace sound {

// The values current holds where it differs from previous (element by
// element, left to right); when more than limit differ, limit of them, taken
// at even steps across the changed places, first and last included. previous
// and current have the same length.
std::vector<std::int32_t> ChangedValues(std::span<const std::int32_t> previous,
                                        std::span<const std::int32_t> current, int limit);

}  // namespace sound
