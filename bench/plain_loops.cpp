/*
 * Plain-pointer sorts over a[1..n], one for each entry of the sort table, built on three shared
 * helpers: a swap, a partition around the middle element, and a stack-driven quicksort of a range,
 * which the three quicksort variants reuse. PlainLoopOfEntry maps a 1-based entry number to its
 * loop through a fixed table, and ScalarLoopOfEntry maps entries 1, 2 and 10 to the loops of the
 * scalar namespace. No state lasts between calls; PlainRapidSort frees its table before it
 * returns.
 */
#include "bench/plain_loops.hpp"

#include <cstdlib>

#include "data/sort_data.hpp"

namespace sortbench::bench {
namespace {

inline void Swap(std::int32_t* a, std::int32_t x, std::int32_t y) {
  const std::int32_t held = a[x];
  a[x] = a[y];
  a[y] = held;
}

// After Partition, j < i: a[left..j] holds nothing above the pivot, a[i..right] holds nothing
// below it, and any element between them equals it.
struct Parts {
  std::int32_t j;  // the left part ends here
  std::int32_t i;  // the right part starts here
};

// Partitions around the middle element; each scan stops at an element equal to the pivot, so
// neither runs past the range. Example: 3, 1, 2 has pivot 1, swaps the first two and returns j =
// 1, i = 2.
inline Parts Partition(std::int32_t* a, std::int32_t left, std::int32_t right) {
  const std::int32_t pivot = a[(left + right) / 2];
  std::int32_t i = left;
  std::int32_t j = right;
  do {
    while (a[i] < pivot) ++i;
    while (a[j] > pivot) --j;
    if (i <= j) {
      if (i < j) Swap(a, i, j);
      ++i;
      --j;
    }
  } while (i <= j);
  return {j, i};
}

// Sorts a[lo..hi] with an explicit stack: each popped range is partitioned repeatedly, with the
// larger part pushed and the smaller kept, which holds the depth logarithmic in the range's size;
// one-element parts are never pushed.
void QuickSortRange(std::int32_t* a, std::int32_t lo, std::int32_t hi) {
  // Records 1 to 128; a plain local array in place of a heap table.
  std::int32_t lower[129];
  std::int32_t upper[129];
  lower[1] = lo;
  upper[1] = hi;
  std::int32_t next_free = 2;
  do {
    // next_free points one past the top, so a pop decrements first; the outer loop ends when the
    // stack is back to empty at slot 1.
    --next_free;
    std::int32_t left = lower[next_free];
    std::int32_t right = upper[next_free];
    do {
      const Parts parts = Partition(a, left, right);
      if (parts.j - left < right - parts.i) {
        if (parts.i < right) {
          lower[next_free] = parts.i;
          upper[next_free] = right;
          ++next_free;
        }
        right = parts.j;
      } else {
        if (left < parts.j) {
          lower[next_free] = left;
          upper[next_free] = parts.j;
          ++next_free;
        }
        left = parts.i;
      }
    } while (left < right);
  } while (next_free != 1);
}

}  // namespace

void PlainSelectionSort(std::int32_t* a, std::int32_t n) {
  for (std::int32_t i = 1; i <= n - 1; ++i) {
    std::int32_t k = i;
    std::int32_t v = a[i];
    for (std::int32_t j = i + 1; j <= n; ++j) {
      if (a[j] < v) {
        v = a[j];
        k = j;
      }
    }
    a[k] = a[i];
    a[i] = v;
  }
}

void PlainInsertSort(std::int32_t* a, std::int32_t n) {
  for (std::int32_t i = 2; i <= n; ++i) {
    const std::int32_t v = a[i];
    std::int32_t j = i - 1;
    // The strict < leaves equal elements in their order, and j >= 1 keeps the shift off a[0].
    while (j >= 1 && v < a[j]) {
      a[j + 1] = a[j];
      --j;
    }
    a[j + 1] = v;
  }
}

void PlainShellSort(std::int32_t* a, std::int32_t n) {
  // Gaps halve from n / 2: for n = 460 they are 230, 115, 57, 28, 14, 7, 3 and 1; n = 1 gives no
  // pass.
  for (std::int32_t gap = n / 2; gap != 0; gap /= 2) {
    for (std::int32_t i = 1; i <= n - gap; ++i) {
      // >=: equal elements are exchanged too.
      for (std::int32_t j = i; j >= 1 && a[j] >= a[j + gap]; j -= gap) Swap(a, j, j + gap);
    }
  }
}

void PlainShellSort2(std::int32_t* a, std::int32_t n) {
  static constexpr std::array<std::int32_t, 5> GAPS{9, 5, 3, 2, 1};
  for (const std::int32_t g : GAPS) {
    for (std::int32_t i = g; i <= n; ++i) {
      const std::int32_t t = a[i];
      std::int32_t j = i - g;
      while (j >= 1 && t < a[j]) {
        a[j + g] = a[j];
        j -= g;
      }
      a[j + g] = t;
    }
  }
}

void PlainFastSort(std::int32_t* a, std::int32_t n) {
  const std::int32_t lo = 1;
  const std::int32_t hi = n;
  // gap starts at lo + hi and is halved before its first use, so for n = 460 the passes use 230,
  // 115, 57, 28, 14, 7, 3 and end after gap 1.
  std::int32_t gap = lo + hi;
  do {
    gap /= 2;
    for (std::int32_t i = lo; i <= hi - gap; ++i) {
      if (a[i] <= a[i + gap]) continue;
      Swap(a, i, i + gap);
      // After an exchange, the smaller value is carried back down the gap chain while it still
      // beats its neighbour.
      for (std::int32_t p = i - gap; p >= lo && a[p] > a[p + gap]; p -= gap) Swap(a, p, p + gap);
    }
  } while (gap > 1);
}

void PlainQuickSort(std::int32_t* a, std::int32_t n) { QuickSortRange(a, 1, n); }

void PlainQuickSort2(std::int32_t* a, std::int32_t n) {
  // Slots 0 to hi / 5 + 10 for the bounds of the waiting right parts, two
  // slots a range; a part that finds no room is sorted at once, as the
  // routine does.
  constexpr std::int32_t LAST_SLOT = ELEMENT_COUNT / 5 + 10;
  // The stack is sized for ELEMENT_COUNT, so any n for which n / 5 + 10 differs aborts; for n =
  // 460 the last slot would be 102.
  if (n / 5 + 10 != LAST_SLOT) std::abort();  // only the program's size
  std::int32_t stack[LAST_SLOT + 1];
  std::int32_t used = 0;
  std::int32_t left = 1;
  std::int32_t right = n;
  for (;;) {
    do {
      const Parts parts = Partition(a, left, right);
      // right is overwritten below, so the end of the waiting part is kept here for the fallback
      // sort.
      const std::int32_t waiting_right = right;
      const bool waits = parts.i < right;
      const bool fits = used + 1 <= LAST_SLOT;
      if (waits && fits) {
        stack[used] = parts.i;
        stack[used + 1] = right;
        used += 2;
      }
      right = parts.j;
      if (waits && !fits) QuickSortRange(a, parts.i, waiting_right);
    } while (left < right);
    if (used == 0) return;
    used -= 2;
    left = stack[used];
    right = stack[used + 1];
  }
}

void PlainKelbrinQSort(std::int32_t* a, std::int32_t n) {
  const Parts parts = Partition(a, 1, n);
  // One partition of the whole array, then each side is sorted by QuickSortRange with its own
  // stack.
  if (1 < parts.j) QuickSortRange(a, 1, parts.j);
  if (parts.i < n) QuickSortRange(a, parts.i, n);
}

void PlainRapidSort(std::int32_t* a, std::int32_t n) {
  const std::int32_t lo = 1;
  const std::int32_t hi = n;
  std::int32_t min = a[lo];
  std::int32_t max = a[hi];
  for (std::int32_t i = lo; i <= hi; ++i) {
    if (a[i] < min) min = a[i];
    if (a[i] > max) max = a[i];
  }
  // calloc and free in place of a zero-filled heap table.
  const auto span = static_cast<std::size_t>(static_cast<std::int64_t>(max) - min + 1);
  auto* counts = static_cast<std::int32_t*>(std::calloc(span, sizeof(std::int32_t)));
  if (counts == nullptr) std::abort();
  for (std::int32_t i = lo; i <= hi; ++i) ++counts[a[i] - min];
  std::int32_t w = lo - 1;
  for (std::int32_t v = min; v <= max; ++v) {
    for (std::int32_t c = counts[v - min]; c > 0; --c) a[++w] = v;
  }
  std::free(counts);
}

PlainLoop PlainLoopOfEntry(std::int32_t k) {
  static constexpr std::array<PlainLoop, 13> LOOPS{
      PlainBubbleSort,  PlainShakerSort,  PlainSelectionSort, PlainInsertSort, PlainShellSort,
      PlainShellSort2,  PlainQuickSort,   PlainRapidSort,     PlainFastSort,   PlainBubbleSort2,
      PlainQuickSort2,  nullptr,          PlainKelbrinQSort};
  // k is 1-based and unchecked: it must lie in 1..13, and entry 12 returns nullptr.
  return LOOPS[static_cast<std::size_t>(k - 1)];
}

PlainLoop ScalarLoopOfEntry(std::int32_t k) {
  switch (k) {
    case 1: return scalar::PlainBubbleSort;
    case 2: return scalar::PlainShakerSort;
    case 10: return scalar::PlainBubbleSort2;
    default: return nullptr;
  }
}

}  // namespace sortbench::bench
