/*
 * Reads and checks the values of --sizes and --budget into Options, and checks afterwards which
 * options clash with --growth or need it. Each reader returns an empty string when the value is
 * stored, or a one-line message; on failure Options is left unchanged, since each value is stored
 * only after every check has passed.
 */
#include "driver/growth_options.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "driver/run_choices.hpp"

namespace sortbench {

std::vector<std::int32_t> DefaultGrowthSizes() {
  std::vector<std::int32_t> sizes;
  // Doubling from 16 gives thirteen sizes: 16, 32, 64 and so on up to 65536.
  for (std::int32_t n = 16; n <= 65536; n *= 2) sizes.push_back(n);
  return sizes;
}

std::string ReadGrowthSizes(std::string_view text, Options& options) {
  const std::string usage = "--sizes takes sizes from 2 to 1048576 separated by commas, not " +
                            Quoted(text);
  std::vector<std::int32_t> sizes;
  std::size_t start = 0;
  for (;;) {
    // find returns npos after the last comma, and min turns that into text.size(), so the last
    // item runs to the end; "16,,64" or a trailing comma gives an empty item and the usage
    // message.
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = text.substr(start, comma - start);
    // Digits alone: no sign, no space, no exponent. Eight of them are more
    // than any size allowed, and still far from overflowing.
    if (item.empty() || item.size() > 8 ||
        !std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return usage;
    }
    std::int64_t value = 0;
    for (const char c : item) value = value * 10 + (c - '0');
    if (value < MIN_GROWTH_SIZE || value > MAX_GROWTH_SIZE) {
      return "--sizes: " + std::string(item) + " is outside 2 to 1048576";
    }
    sizes.push_back(static_cast<std::int32_t>(value));
    if (comma == text.size()) break;
    start = comma + 1;
  }
  // Sorting makes equal sizes neighbours before the duplicate check: "64,16,64" becomes 16, 64,
  // 64, and adjacent_find reports 64.
  std::sort(sizes.begin(), sizes.end());
  const auto twice = std::adjacent_find(sizes.begin(), sizes.end());
  if (twice != sizes.end()) return "--sizes names " + std::to_string(*twice) + " twice";
  options.sizes = std::move(sizes);
  return {};
}

std::string ReadGrowthBudget(std::string_view text, Options& options) {
  // Whole seconds up to 3600, with up to nine places.
  const std::optional<double> parsed = PlainDecimal(text, 4, 9);
  const double seconds = parsed.value_or(0);
  // !(seconds > 0) refuses zero and negatives, and NaN too, since NaN compares false.
  if (!parsed || !(seconds > 0) || seconds > MAX_GROWTH_BUDGET_S) {
    return "--budget takes seconds above 0 and at most 3600, not " + Quoted(text);
  }
  options.budget_s = seconds;
  return {};
}

std::string CheckGrowthTogether(const Options& options) {
  // Without --growth only its own two options are mistakes; the remaining checks apply only when
  // it is on.
  if (!options.growth) {
    if (options.sizes) return "--sizes goes with --growth";
    if (options.budget_s) return "--budget goes with --growth";
    return {};
  }
  if (options.runs != 1) return "--runs does not go with --growth, which picks its own blocks";
  if (!options.compare.empty()) return "--compare does not go with --growth";
  if (!options.export_markdown.empty()) return "--export-markdown does not go with --growth";
  if (options.sound) return "--sound does not go with --growth, which has no pictures";
  return {};
}

}  // namespace sortbench
