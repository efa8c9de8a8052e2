// Until the counting build lands: the plain routine, nothing counted.
#include "driver/sort_table.hpp"

namespace sortbench {

OperationCounts CountedCall(const SortEntry& entry, ArrayView array, std::int32_t n) {
  CallRoutine(entry, array, n);
  return {};
}

}  // namespace sortbench
