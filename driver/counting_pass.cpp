/*
 * Counts an entry's operations over exactly the arrays its first timed sample will sort next, by
 * sorting a copy of SortData from a saved random state that is then put back.
 */
#include "driver/counting_pass.hpp"

#include <algorithm>
#include <array>

#include "data/sort_data.hpp"
#include "driver/benchmark.hpp"
#include "platform/random.hpp"

namespace sortbench {

OperationCounts Added(const OperationCounts& a, const OperationCounts& b) {
  // Working bytes keep the largest single call's figure rather than a sum.
  return {a.comparisons + b.comparisons, a.exchanges + b.exchanges, a.writes + b.writes,
          std::max(a.working_bytes, b.working_bytes)};
}

OperationCounts CountFirstSample(const SortEntry& entry, Preparation prepare) {
  std::array<std::int32_t, ELEMENT_COUNT> copy{};
  std::ranges::copy(SortData.Values(), copy.begin());
  const ArrayView array(copy);
  // Saved before any prepare draws, so the restore leaves the timed sample drawing these same
  // numbers.
  const platform::RandomSource saved = platform::SaveRandom();
  OperationCounts total;
  for (std::int32_t repetition = 1; repetition <= REPEAT_COUNT; ++repetition) {
    prepare(array);
    total = Added(total, CountedCall(entry, array, ELEMENT_COUNT));
  }
  platform::RestoreRandom(saved);
  return total;
}

}  // namespace sortbench
