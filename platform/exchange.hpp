#pragma once
#include <cstdint>

namespace platform {

// Exchanging an element with itself leaves it as it was.
inline void Exchange(std::int32_t& a, std::int32_t& b) noexcept {
  const std::int32_t held = a;
  a = b;
  b = held;
}

}  // namespace platform
