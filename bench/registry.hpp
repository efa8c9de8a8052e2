#pragma once
// The names of the benchmarks, which the summary at the end of a run reads
// back to lay out its tables.
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "driver/sort_table.hpp"

namespace sortbench::bench {

// Routine/<routine>/<shape>, PlainLoop/<routine>/<shape>, std::sort/<shape>,
// and ScalarLoop/<routine>/<shape> for the neighbour-exchange sorts.
inline constexpr const char* ROUTINE_PREFIX = "Routine/";
inline constexpr const char* PLAIN_PREFIX = "PlainLoop/";
inline constexpr const char* SCALAR_PREFIX = "ScalarLoop/";
inline constexpr const char* STD_SORT_NAME = "std::sort";

// The entry's label without its spaces: "Quick Sort 2" gives QuickSort2.
inline std::string RoutineName(const SortEntry& entry) {
  std::string name;
  for (const char c : entry.label) {
    if (c != ' ') name.push_back(c);
  }
  return name;
}

// The parts joined in order: BenchmarkName(PLAIN_PREFIX, "QuickSort", "/ascending").
inline std::string BenchmarkName(std::initializer_list<std::string_view> parts) {
  std::string name;
  for (const std::string_view part : parts) name += part;
  return name;
}

// Every benchmark reports, beside Google Benchmark's mean, median and spread
// over its repetitions, their least value: on a shared machine other work only
// ever slows a repetition down, so the least is the steadiest figure.
inline constexpr const char* LEAST = "least";
benchmark::internal::Benchmark* WithLeast(benchmark::internal::Benchmark* benchmark);

template <typename Function>
void Register(const std::string& name, Function&& function) {
  WithLeast(benchmark::RegisterBenchmark(name.c_str(), std::forward<Function>(function)));
}

void RegisterRoutineBenchmarks();
void RegisterPlatformBenchmarks();
void RegisterSoundBenchmarks();

}  // namespace sortbench::bench
