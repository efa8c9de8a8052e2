#pragma once
// The main procedure: times and shows every entry of the sort table.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/inputs.hpp"
#include "data/sort_data.hpp"
#include "driver/sort_table.hpp"
#include "report/statistics.hpp"

namespace sortbench {

inline constexpr std::int32_t REPEAT_COUNT = 500;

// 0 when the first argument, lower-cased, is "-g"; 1 otherwise.
std::int32_t ShowPlotsFor(const std::vector<std::string>& args);

// The entry's timed phase, runs times in a row: each sample is REPEAT_COUNT
// shuffles and sorts between two readings of the clock. The random source
// runs on, so each sample sorts the arrays that follow the previous one's.
// prepare makes each array before its sort: ShuffleArray for the default
// input. With more than one run, an entry with a routine also times its
// sample's preparations alone just before each sample (its own baseline);
// warmup samples go first and are thrown away. Neither changes the arrays
// sorted.
std::vector<report::Sample> TimeRepetitions(const SortEntry& entry, std::int32_t runs,
                                            Preparation prepare = ShuffleArray,
                                            std::int32_t warmup = 0);

// How every entry is run: the timed phases per entry, what they sort,
// whether the routines are counted too, and the samples thrown away first.
struct RunPlan {
  std::int32_t runs = 1;
  Input input = Input::RANDOM;
  bool counts = false;
  std::int32_t warmup = 0;
};

// Labels and times (the median of the runs) in the right-hand column, then a
// shuffle sorted while the routine plots its progress, then the end state
// marked in light green. Returns every sample of the timed phase.
report::EntryTimes RunEntry(std::int32_t k, const RunPlan& plan = {});

// args are the command-line arguments after the program name (see
// driver/options.hpp). Returns the exit status after the final key press:
// 2 for a command line in error, 1 when a report asked for failed.
int BenchmarkMain(const std::vector<std::string>& args);

}  // namespace sortbench
