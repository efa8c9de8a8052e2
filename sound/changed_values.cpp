#include "sound/changed_values.hpp"

#include <cstddef>

namespace sound {

std::vector<std::int32_t> ChangedValues(std::span<const std::int32_t> previous,
                                        std::span<const std::int32_t> current, int limit) {
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < current.size() && i < previous.size(); ++i) {
    if (current[i] != previous[i]) places.push_back(i);
  }
  std::vector<std::int32_t> values;
  const std::size_t wanted = limit > 0 ? static_cast<std::size_t>(limit) : 0;
  if (places.size() <= wanted) {
    for (const std::size_t place : places) values.push_back(current[place]);
    return values;
  }
  if (wanted == 1) return {current[places.front()]};
  // Step j of wanted - 1 lands on place j * (n - 1) / (wanted - 1): both ends
  // are heard, and the rest as evenly as whole places allow.
  const std::size_t last = places.size() - 1;
  for (std::size_t j = 0; j < wanted; ++j) {
    values.push_back(current[places[j * last / (wanted - 1)]]);
  }
  return values;
}

}  // namespace sound
