#pragma once
// What an entry's routine does to the arrays its first sample sorts, counted
// by the routine's counting build outside every timed phase.
#include "data/inputs.hpp"
#include "driver/sort_table.hpp"
#include "sorts/operation_counts.hpp"

namespace sortbench {

// Sorts, on a copy of SortData and from a copy of the random state, exactly
// the REPEAT_COUNT arrays that the first sample will sort next, each made by
// prepare: totals of the counts, and the most working bytes of any call.
// SortData and the random sequence are left as they were.
OperationCounts CountFirstSample(const SortEntry& entry, Preparation prepare);

// a + b, and the larger of the two working memories.
OperationCounts Added(const OperationCounts& a, const OperationCounts& b);

}  // namespace sortbench
