#pragma once
// The figures that every benchmark of this folder adds to its row, measured in
// the calling thread's CPU time over the whole timing loop.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/workload.hpp"

namespace sortbench::bench {

inline constexpr const char* NS_PER_CALL = "ns/call";

// Starts at construction; Report sets "ns/call" to the time per iteration less
// overhead_ns, and "ns/<unit>" to that divided by units_per_call.
class LoopClock {
 public:
  LoopClock() : start_ns_(ThreadCpuNs()) {}

  void Report(benchmark::State& state, double overhead_ns, double units_per_call,
              const std::string& unit) const {
    const double elapsed = ThreadCpuNs() - start_ns_;
    const auto calls = static_cast<double>(state.iterations());
    const double per_call = calls > 0 ? elapsed / calls - overhead_ns : 0.0;
    state.counters[NS_PER_CALL] = per_call;
    state.counters["ns/" + unit] = per_call / units_per_call;
  }

 private:
  double start_ns_;
};

}  // namespace sortbench::bench
