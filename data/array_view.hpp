#pragma once
// A 1-based view of signed 32-bit elements: the way every routine receives the
// test array, by reference, whatever its length. Element 1 is the first; there
// is no element 0. Checked builds abort on any index outside 1..LastIndex().
#include <cstdint>
#include <concepts>
#include <ranges>
#include <span>

#include "platform/checked.hpp"

namespace sortbench {

class ArrayView {
 public:
  // Any contiguous run of int32_t converts: SortData's storage, a test's vector.
  template <std::ranges::contiguous_range Elements>
    requires std::same_as<std::ranges::range_value_t<Elements>, std::int32_t>
  ArrayView(Elements& elements) noexcept  // NOLINT(google-explicit-constructor)
      : first_(std::ranges::data(elements)),
        last_index_(static_cast<std::int32_t>(std::ranges::size(elements))) {}

  std::int32_t& operator[](std::int32_t index) const noexcept {
    SORTBENCH_CHECK_INDEX("ArrayView", index, 1, last_index_);
    return first_[index - 1];
  }

  std::int32_t LastIndex() const noexcept { return last_index_; }

  // Elements 1..LastIndex() as a 0-based span, for those who only read them.
  std::span<const std::int32_t> Values() const noexcept {
    return {first_, static_cast<std::size_t>(last_index_)};
  }

 private:
  std::int32_t* first_;
  std::int32_t last_index_;
};

}  // namespace sortbench
