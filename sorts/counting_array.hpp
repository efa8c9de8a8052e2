#pragma once
// The counting element access: an ArrayView whose elements count what the
// routine does to them. A comparison of two values counts whatever the
// operands (two elements, an element and a held copy, two copies); a value
// never turns into a plain number by itself, so no comparison of values can
// go uncounted: PlainValue is the one way out, for a table index or a loop
// over values. Counting runs never plot.
#include <cstdint>

#include "data/array_view.hpp"
#include "platform/dynamic_table.hpp"
#include "sorts/element_access.hpp"
#include "sorts/operation_counts.hpp"

namespace sortbench {

// Where one counted call keeps its figures.
struct CountingState {
  OperationCounts counts;
  std::int64_t held_bytes = 0;  // working tables alive now
};

class CountedValue {
 public:
  CountedValue(std::int32_t value, CountingState& state) noexcept : value_(value), state_(&state) {}

  std::int32_t Plain() const noexcept { return value_; }
  CountingState& State() const noexcept { return *state_; }

 private:
  std::int32_t value_;
  CountingState* state_;
};

// One element of a CountingArray: reading it gives a CountedValue, storing
// into it counts a write.
class CountedElement {
 public:
  CountedElement(std::int32_t& element, CountingState& state) noexcept
      : element_(&element), state_(&state) {}

  operator CountedValue() const noexcept { return {*element_, *state_}; }  // NOLINT

  CountedElement& operator=(const CountedElement& other) noexcept {
    return Store(*other.element_);
  }
  CountedElement& operator=(CountedValue value) noexcept { return Store(value.Plain()); }
  // A value that the routine made itself, such as Rapid Sort's write-back.
  CountedElement& operator=(std::int32_t value) noexcept { return Store(value); }

  friend void ExchangeElements(CountedElement a, CountedElement b) noexcept {
    platform::Exchange(*a.element_, *b.element_);
    ++a.state_->counts.exchanges;
    a.state_->counts.writes += 2;
  }

 private:
  CountedElement& Store(std::int32_t value) noexcept {
    *element_ = value;
    ++state_->counts.writes;
    return *this;
  }

  std::int32_t* element_;
  CountingState* state_;
};

inline bool CountComparison(bool result, const CountedValue& operand) noexcept {
  ++operand.State().counts.comparisons;
  return result;
}
inline bool operator<(CountedValue a, CountedValue b) noexcept {
  return CountComparison(a.Plain() < b.Plain(), a);
}
inline bool operator>(CountedValue a, CountedValue b) noexcept {
  return CountComparison(a.Plain() > b.Plain(), a);
}
inline bool operator<=(CountedValue a, CountedValue b) noexcept {
  return CountComparison(a.Plain() <= b.Plain(), a);
}
inline bool operator>=(CountedValue a, CountedValue b) noexcept {
  return CountComparison(a.Plain() >= b.Plain(), a);
}
inline bool operator==(CountedValue a, CountedValue b) noexcept {
  return CountComparison(a.Plain() == b.Plain(), a);
}

inline std::int32_t PlainValue(CountedValue value) noexcept { return value.Plain(); }

class CountingArray {
 public:
  CountingArray(ArrayView elements, CountingState& state) noexcept
      : elements_(elements), state_(&state) {}

  CountedElement operator[](std::int32_t index) const noexcept {
    return {elements_[index], *state_};
  }

  CountingState& State() const noexcept { return *state_; }

 private:
  ArrayView elements_;
  CountingState* state_;
};

template <>
struct ElementAccess<CountingArray> {
  using Value = CountedValue;
};

// Counting runs never plot.
inline void PlotPoint(const CountingArray&, std::int32_t) noexcept {}

// Adds a table's bytes while it lives and keeps the most held at once.
class TableWatch {
 public:
  TableWatch(CountingState& state, std::int64_t bytes) noexcept : state_(state), bytes_(bytes) {
    state_.held_bytes += bytes_;
    if (state_.held_bytes > state_.counts.working_bytes) {
      state_.counts.working_bytes = state_.held_bytes;
    }
  }
  ~TableWatch() { state_.held_bytes -= bytes_; }
  TableWatch(const TableWatch&) = delete;
  TableWatch& operator=(const TableWatch&) = delete;

 private:
  CountingState& state_;
  std::int64_t bytes_;
};

template <typename Element>
TableWatch WatchWorkingTable(const CountingArray& array,
                             const platform::DynamicTable<Element>& table) noexcept {
  const std::int64_t entries = std::int64_t{table.Upper()} - table.Lower() + 1;
  return {array.State(), entries * std::int64_t{sizeof(Element)}};
}

}  // namespace sortbench
