#include <cstdio>
#include <string>
#include <vector>

#include "driver/against.hpp"
#include "driver/benchmark.hpp"
#include "driver/options.hpp"
#include "platform/os/application.hpp"

namespace {

constexpr int USAGE_STATUS = 2;

}  // namespace

int main(int argc, char** argv) {
  // Help, the version and mistakes in the command line are answered before
  // any window opens.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const sortbench::ParsedOptions parsed = sortbench::ParseOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "sortbench: %s\n%s", parsed.error.c_str(), sortbench::USAGE);
    return USAGE_STATUS;
  }
  if (parsed.options.help) {
    std::fputs(sortbench::USAGE, stdout);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
  }
  if (parsed.options.version) {
    std::printf("sortbench %s\n", SORTBENCH_VERSION);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
  }
  // The comparisons without a run of their own open no window.
  if (!parsed.options.against.empty()) return sortbench::AgainstMain(parsed.options);
  if (!parsed.options.compare_second.empty()) return sortbench::CompareFilesMain(parsed.options);
  // The sound plays the pictures, so without pictures there is none.
  const bool sound = parsed.options.sound && parsed.options.show_plots != 0;
  if (parsed.options.sound && !sound) {
    std::fputs("sortbench: -g turns the pictures off, and with them the sound\n", stderr);
  }
  return platform::RunApplication(argc, argv, sortbench::BenchmarkMain, {.sound = sound});
}
