/*
 * Fills a run's context from facts fixed when the program was built, and writes a Unix time as a
 * UTC ISO 8601 stamp.
 */
#include <ctime>

#include "build_info.hpp"
#include "report/run_report.hpp"

namespace report {

void FillBuildContext(RunContext& context) {
  context.version = SORTBENCH_VERSION;
#if defined(__clang__)
  context.compiler = std::string("Clang ") + __clang_version__;
#elif defined(__GNUC__)
  context.compiler = std::string("GCC ") + __VERSION__;
#else
  context.compiler = "unknown";
#endif
  context.compiler_flags = SORTBENCH_TIMED_CODE_FLAGS;
  context.build_type = SORTBENCH_BUILD_TYPE;
}

std::string IsoDate(std::int64_t seconds_since_epoch) {
  const auto time = static_cast<std::time_t>(seconds_since_epoch);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[32];
  // strftime returns 0 when the text does not fit, which gives an empty string. A four-digit
  // year's stamp takes 20 of the 32 chars.
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return std::string(text, length);
}

}  // namespace report
