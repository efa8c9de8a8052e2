#pragma once
// The main procedure: times and shows every entry of the sort table.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sortbench {

inline constexpr std::int32_t REPEAT_COUNT = 500;

// 0 when the first argument, lower-cased, is "-g"; 1 otherwise.
std::int32_t ShowPlotsFor(const std::vector<std::string>& args);

// Labels and times in the right-hand column, then a shuffle sorted while the
// routine plots its progress, then the end state marked in light green.
void RunEntry(std::int32_t k);

// args are the command-line arguments after the program name. Returns the
// exit status after the final key press.
int BenchmarkMain(const std::vector<std::string>& args);

}  // namespace sortbench
