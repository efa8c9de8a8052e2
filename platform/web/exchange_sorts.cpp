// The exchange sorts in the page's module: the routines' one source
// (sorts/generic/exchange_sorts.hpp) over elements whose comparison of two
// neighbours also puts the two in order, without a branch.
//
// Why: the routines compare neighbours only to exchange them, "if (a > b)
// exchange a and b". Compiled for the browser that is a branch around the
// exchange, which random data mispredicts about every other time, and the
// bubble sorts ran 2 to 2.5 times slower than natively. Writing the smaller
// and the larger of the two back on every comparison takes no branch, and
// then the exchange that follows a true comparison has nothing left to do:
// each pass leaves the array as the plain routine does, plot for plot.
#include "sorts/exchange_sorts.hpp"

#include <cstdint>

#include "data/array_view.hpp"
#include "sorts/plot_point.hpp"

namespace sortbench {
namespace {

class OrderingElement {
 public:
  explicit OrderingElement(std::int32_t& element) noexcept : element_(&element) {}

  // Whether a and b were out of order; in order afterwards, whichever.
  friend bool operator>(OrderingElement a, OrderingElement b) noexcept {
    const std::int32_t first = *a.element_;
    const std::int32_t second = *b.element_;
    *a.element_ = second < first ? second : first;
    *b.element_ = second < first ? first : second;
    return first > second;
  }

  // The comparison that came before it has exchanged them.
  friend void ExchangeElements(OrderingElement, OrderingElement) noexcept {}

 private:
  std::int32_t* element_;
};

class NeighbourOrderingArray {
 public:
  explicit NeighbourOrderingArray(ArrayView array) noexcept : array_(array) {}

  OrderingElement operator[](std::int32_t index) const noexcept {
    return OrderingElement(array_[index]);
  }
  ArrayView View() const noexcept { return array_; }

 private:
  ArrayView array_;
};

inline void PlotPoint(const NeighbourOrderingArray& array, std::int32_t pause_ms) {
  PlotPoint(array.View(), pause_ms);
}

}  // namespace
}  // namespace sortbench

#include "sorts/generic/exchange_sorts.hpp"

namespace sortbench {

void BubbleSort(ArrayView array, std::int32_t n) {
  generic::BubbleSort(NeighbourOrderingArray(array), n);
}
void BubbleSort2(ArrayView array, std::int32_t n) {
  generic::BubbleSort2(NeighbourOrderingArray(array), n);
}
void ShakerSort(ArrayView array, std::int32_t n) {
  generic::ShakerSort(NeighbourOrderingArray(array), n);
}

}  // namespace sortbench
