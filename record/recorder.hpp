#pragma once
// One recording: the benchmark's whole run with plots, on a recording clock,
// its published states turned into the frames of OUTPUT.
#include <cstdint>
#include <functional>

#include "record/options.hpp"

namespace record {

struct RecordingHooks {
  // The real time for the recording clock (see RecordingClock); by default
  // the steady clock.
  std::function<std::int64_t()> work_ns;
  // Whether the run's text lines go to standard output.
  bool echo_lines = true;
  // When set, a run without frames measures the video's length first, and
  // then this is called as frames are written: the entry, the video written
  // and the whole video's expected length.
  std::function<void(int entry, std::int64_t written_ns, std::int64_t total_ns)> progress;
};

// Throws RecordingFailed, leaving nothing at options.output.
void RecordRun(const Options& options, const RecordingHooks& hooks = {});

}  // namespace record
