#pragma once
// How the routines' one source reaches the elements. Each routine is a
// template over the array it is handed: the plain ArrayView, for the timed
// build, or the counting wrapper of sorts/counting_array.hpp. For ArrayView
// every step below is the plain operation itself, so that the timed build is
// the code it always was.
//
// Each timed entry point (BubbleSort(ArrayView, n), ...) is its routine's
// instantiation for ArrayView itself, under the entry point's name: a GCC
// alias of the explicit instantiation, not a call to it, so that the
// routine is compiled alone, as the hand-written routine it replaced was,
// and the timed build is its machine code instruction for instruction
// (bench/timed_code.py compares two builds). The alias strings are the
// instantiations' mangled names: a wrong one does not compile.
#include <cstdint>

#include "data/array_view.hpp"
#include "platform/dynamic_table.hpp"
#include "platform/exchange.hpp"

namespace sortbench {

// The type of a value copied out of an element: a pivot, a held value, a
// running minimum.
template <typename Array>
struct ElementAccess;

template <>
struct ElementAccess<ArrayView> {
  using Value = std::int32_t;
};

template <typename Array>
using ElementValue = typename ElementAccess<Array>::Value;

// The number itself, for a use that is not a comparison of values: a table
// index, a loop over the values of a span.
inline std::int32_t PlainValue(std::int32_t value) noexcept { return value; }

inline void ExchangeElements(std::int32_t& a, std::int32_t& b) noexcept {
  platform::Exchange(a, b);
}

// Held beside each working table for as long as the table lives, so that a
// counting build can see the table's bytes; nothing at all for ArrayView. It
// takes the table itself, not its bytes: a size worked out in the routine,
// even one thrown away, would move the timed build's registers.
struct NoTableWatch {};
template <typename Element>
NoTableWatch WatchWorkingTable(ArrayView, const platform::DynamicTable<Element>&) noexcept {
  return {};
}

}  // namespace sortbench
