#pragma once
// What a routine did to its array, counted by the counting build of the same
// source (see sorts/counting_array.hpp).
#include <cstdint>

namespace sortbench {

struct OperationCounts {
  // Evaluations of an order or equality relation between two element values
  // (an element, or a value copied from one: a pivot, a held value, a running
  // minimum or maximum).
  std::int64_t comparisons = 0;
  // Exchanges of two elements, also of an element with itself.
  std::int64_t exchanges = 0;
  // Stores into an element; an exchange is two.
  std::int64_t writes = 0;
  std::int64_t working_bytes = 0;  // the most bytes of working tables held at once
};

}  // namespace sortbench
