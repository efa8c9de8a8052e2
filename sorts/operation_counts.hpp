#pragma once
// What one sort did, counted by the counting build of its routine: the same
// source instantiated with counting elements, so the timed build is untouched.
#include <cstdint>

namespace sortbench {

struct OperationCounts {
  std::int64_t comparisons = 0;
  std::int64_t exchanges = 0;
  std::int64_t writes = 0;
  std::int64_t working_bytes = 0;
};

}  // namespace sortbench
