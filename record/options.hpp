#pragma once
// The recorder's command line.
#include <cstdint>
#include <string>
#include <vector>

#include "data/inputs.hpp"

namespace record {

// A video, or the sound alone.
enum class Format { MP4, GIF, WAV, FLAC };

inline constexpr int FIRST_ENTRY = 1;
inline constexpr int LAST_ENTRY = 13;
// GIF delays count in 1/100 s and viewers slow down any delay under 2/100 s.
inline constexpr int GIF_MAX_FPS = 50;

struct Options {
  std::string output;
  Format format = Format::MP4;
  int fps = 60;
  int scale = 2;
  int first_entry = FIRST_ENTRY;
  int last_entry = LAST_ENTRY;
  std::int64_t tail_ns = 3'000'000'000;
  double speed = 1.0;  // the animation's pauses divided by it (--speed)
  bool sound = false;  // always for WAV and FLAC
  sortbench::Input input = sortbench::Input::RANDOM;  // what the recorded run sorts
  bool help = false;
  bool version = false;
};

// args are the arguments after the program name. On a mistake returns false
// with a one-line message (without the program's name) in error.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

extern const char* const USAGE;

}  // namespace record
