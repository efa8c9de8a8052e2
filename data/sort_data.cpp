#include "data/sort_data.hpp"

#include <array>

#include "platform/exchange.hpp"
#include "platform/random.hpp"
#include "platform/text.hpp"

namespace sortbench {
namespace {

constexpr int STATUS_ROW = 30;
constexpr int STATUS_COLUMN = 60;

std::array<std::int32_t, ELEMENT_COUNT> g_sort_storage{};

}  // namespace

// A draw is a multiple of 2^-32 below 1, so draw * ELEMENT_COUNT is exact and
// its floor lies in 0..ELEMENT_COUNT - 1.
std::int32_t IndexForDraw(double draw) {
  return static_cast<std::int32_t>(draw * ELEMENT_COUNT) + 1;
}

const ArrayView SortData{g_sort_storage};
std::int32_t ShowPlots = 0;
std::int32_t PlotWhileSorting = 0;

void FillArray(ArrayView array) {
  platform::LocateText(STATUS_ROW, STATUS_COLUMN);
  platform::PrintText("Creating Array");
  for (std::int32_t i = 1; i <= ELEMENT_COUNT; ++i) array[i] = i;
}

void ShuffleArray(ArrayView array) {
  for (std::int32_t step = 1; step <= ELEMENT_COUNT; ++step) {
    const std::int32_t p = IndexForDraw(platform::UniformDraw());
    const std::int32_t q = IndexForDraw(platform::UniformDraw());
    platform::Exchange(array[p], array[q]);
  }
}

}  // namespace sortbench
