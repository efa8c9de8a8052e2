#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "driver/against.hpp"
#include "driver/benchmark.hpp"
#include "driver/growth_main.hpp"
#include "driver/options.hpp"
#include "platform/os/application.hpp"

namespace {

constexpr int USAGE_STATUS = 2;

int Main(int argc, char** argv) {
  // Help, the version and mistakes in the command line are answered before
  // any window opens.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const sortbench::ParsedOptions parsed = sortbench::ParseOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "sortbench: %s\n%s", parsed.error.c_str(), sortbench::USAGE);
    return USAGE_STATUS;
  }
  if (const std::string answer = sortbench::AnswerWithoutRun(parsed.options, SORTBENCH_VERSION);
      !answer.empty()) {
    std::fputs(answer.c_str(), stdout);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
  }
  if (parsed.options.growth) return sortbench::GrowthMain(parsed.options);
  if (parsed.options.late_minus_g) {
    std::fputs("-g counts only as the first argument; the plots stay on\n", stderr);
  }
  // The comparisons without a run of their own open no window.
  if (!parsed.options.against.empty()) return sortbench::AgainstMain(parsed.options);
  if (!parsed.options.compare_second.empty()) return sortbench::CompareFilesMain(parsed.options);
  // The sound plays the pictures, so without pictures there is none.
  const bool sound = parsed.options.sound && parsed.options.show_plots != 0;
  if (parsed.options.sound && !sound) {
    std::fputs("sortbench: -g turns the pictures off, and with them the sound\n", stderr);
  }
  return platform::RunApplication(argc, argv, sortbench::BenchmarkMain, {.sound = sound,
                                   .plots = parsed.options.show_plots != 0,
                                   .controls = parsed.options.controls});
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("sortbench: out of memory\n", stderr);
    return 1;
  }
}
