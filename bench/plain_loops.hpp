#pragma once
// Every routine of the sort table once more, as the same algorithm written as
// a plain loop over a raw pointer: no ArrayView, no plot flag, no
// DynamicTable. The benchmarks set each beside its routine, so that any cost
// of those three shows as a difference.
//
// a[1] to a[n] are the elements, with the same indices as the routines use;
// a[0] is a slot of the caller's buffer that is never read or written.
#include <array>
#include <cstdint>
#include <string_view>

namespace sortbench::bench {

using PlainLoop = void (*)(std::int32_t* a, std::int32_t n);

void PlainBubbleSort(std::int32_t* a, std::int32_t n);
void PlainShakerSort(std::int32_t* a, std::int32_t n);
void PlainSelectionSort(std::int32_t* a, std::int32_t n);
void PlainInsertSort(std::int32_t* a, std::int32_t n);
void PlainShellSort(std::int32_t* a, std::int32_t n);
void PlainShellSort2(std::int32_t* a, std::int32_t n);
void PlainQuickSort(std::int32_t* a, std::int32_t n);      // lo = 1, hi = n
void PlainRapidSort(std::int32_t* a, std::int32_t n);      // lo = 1, hi = n
void PlainFastSort(std::int32_t* a, std::int32_t n);       // lo = 1, hi = n
void PlainBubbleSort2(std::int32_t* a, std::int32_t n);
void PlainQuickSort2(std::int32_t* a, std::int32_t n);     // lo = 1, hi = n
void PlainKelbrinQSort(std::int32_t* a, std::int32_t n);   // lo = 1, hi = n

// The plain loop of sort-table entry k, nullptr for the entry without a routine.
PlainLoop PlainLoopOfEntry(std::int32_t k);

// The loops of the three sorts that exchange neighbours, compiled without
// GCC's SLP vectoriser (neighbour_loops.cpp says why).
namespace scalar {
void PlainBubbleSort(std::int32_t* a, std::int32_t n);
void PlainShakerSort(std::int32_t* a, std::int32_t n);
void PlainBubbleSort2(std::int32_t* a, std::int32_t n);
}  // namespace scalar

// The scalar loop of entry k, for those three entries; nullptr for the others.
PlainLoop ScalarLoopOfEntry(std::int32_t k);

}  // namespace sortbench::bench
