#pragma once
// The values of --growth's options, read and checked: each reader stores its
// value in Options and returns what is wrong with it, in one line, or nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/options.hpp"

namespace sortbench {

inline constexpr std::int32_t MIN_GROWTH_SIZE = 2;
inline constexpr std::int32_t MAX_GROWTH_SIZE = 1048576;
inline constexpr double DEFAULT_GROWTH_BUDGET_S = 0.25;
inline constexpr double MAX_GROWTH_BUDGET_S = 3600;

// 16, 32, 64, ... 65536.
std::vector<std::int32_t> DefaultGrowthSizes();

// Sizes separated by commas, each from 2 to 1048576, none twice; given in
// any order, they are measured in ascending order.
std::string ReadGrowthSizes(std::string_view text, Options& options);
// Seconds above 0 and at most MAX_GROWTH_BUDGET_S, in decimal.
std::string ReadGrowthBudget(std::string_view text, Options& options);

// What does not go with --growth, or needs it.
std::string CheckGrowthTogether(const Options& options);

}  // namespace sortbench
