/*
 * Sets the array to 1..n, then swaps n pairs whose two indices each come from one uniform draw.
 */
#include "driver/random_input.hpp"

#include "platform/exchange.hpp"
#include "platform/random.hpp"

namespace sortbench {

std::int32_t IndexForDraw(double draw, std::int32_t n) {
  // Floor of draw * n, shifted to 1-based: with n = 10, a draw of 0.95 gives 9 + 1 = 10.
  return static_cast<std::int32_t>(draw * n) + 1;
}

void FillRandomInput(ArrayView array) {
  const std::int32_t n = array.LastIndex();
  for (std::int32_t i = 1; i <= n; ++i) array[i] = i;
  for (std::int32_t step = 1; step <= n; ++step) {
    const std::int32_t p = IndexForDraw(platform::UniformDraw(), n);
    const std::int32_t q = IndexForDraw(platform::UniformDraw(), n);
    platform::Exchange(array[p], array[q]);
  }
}

}  // namespace sortbench
