#pragma once
// A table whose index bounds are chosen at run time, zero-filled when it is
// created and released when its owner goes out of scope.
#include <cstdint>
#include <memory>
#include <new>
#include <optional>

#include "platform/checked.hpp"

namespace platform {

template <typename T>
class DynamicTable {
 public:
  // Bounds are inclusive; the caller keeps lower <= upper.
  DynamicTable(std::int32_t lower, std::int32_t upper)
      : lower_(lower), upper_(upper), elements_(new T[Size(lower, upper)]()) {}

  // For tables whose size follows the data: nullopt when the memory is not there.
  static std::optional<DynamicTable> TryCreate(std::int32_t lower, std::int32_t upper) {
    T* elements = new (std::nothrow) T[Size(lower, upper)]();
    if (elements == nullptr) return std::nullopt;
    return DynamicTable(lower, upper, elements);
  }

  T& operator[](std::int32_t index) noexcept {
    SORTBENCH_CHECK_INDEX("DynamicTable", index, lower_, upper_);
    return elements_[Offset(index)];
  }
  const T& operator[](std::int32_t index) const noexcept {
    SORTBENCH_CHECK_INDEX("DynamicTable", index, lower_, upper_);
    return elements_[Offset(index)];
  }

  std::int32_t Lower() const noexcept { return lower_; }
  std::int32_t Upper() const noexcept { return upper_; }

 private:
  DynamicTable(std::int32_t lower, std::int32_t upper, T* elements)
      : lower_(lower), upper_(upper), elements_(elements) {}

  static std::size_t Size(std::int32_t lower, std::int32_t upper) noexcept {
    return static_cast<std::size_t>(static_cast<std::int64_t>(upper) - lower + 1);
  }
  std::size_t Offset(std::int32_t index) const noexcept {
    return static_cast<std::size_t>(static_cast<std::int64_t>(index) - lower_);
  }

  std::int32_t lower_;
  std::int32_t upper_;
  std::unique_ptr<T[]> elements_;
};

}  // namespace platform
