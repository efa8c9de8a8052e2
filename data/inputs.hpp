#pragma once
// The inputs that a run can time and show (--input NAME). Each is a fill of
// the array, made once when an entry starts, and a preparation before every
// sort: the deterministic inputs are made again, the random ones draw from
// the program's random source as ShuffleArray does. Every value lies in
// 1..n, so the plot draws each input as it draws the default.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "data/array_view.hpp"

namespace sortbench {

enum class Input {
  RANDOM,  // FillArray, then ShuffleArray before every sort: the default
  ASCENDING,
  DESCENDING,
  PIPE_ORGAN,
  PUSH_FRONT,
  PUSH_MIDDLE,
  ALL_EQUAL,
  FEW_UNIQUE,
  NEARLY_SORTED,
};

// The inputs in the order --input help lists them.
inline constexpr Input ALL_INPUTS[] = {
    Input::RANDOM,     Input::ASCENDING, Input::DESCENDING, Input::PIPE_ORGAN,    Input::PUSH_FRONT,
    Input::PUSH_MIDDLE, Input::ALL_EQUAL, Input::FEW_UNIQUE, Input::NEARLY_SORTED,
};

// "random", "pipe-organ", ...
std::string_view InputName(Input input);
std::optional<Input> InputNamed(std::string_view name);

// What --input help prints: a name and what it holds, a line each.
std::string InputList();

// Elements 1..n as the input starts, before its first preparation.
void FillInput(Input input, ArrayView array, std::int32_t n);

// Before each sort of elements 1..n.
void PrepareInput(Input input, ArrayView array, std::int32_t n);

// The preparation of the program's array of ELEMENT_COUNT elements: for the
// random inputs ShuffleArray itself.
using Preparation = void (*)(ArrayView array);
Preparation PreparationOf(Input input);

// n exchanges of two elements of 1..n, each picked by a uniform draw: for
// n = ELEMENT_COUNT exactly ShuffleArray's draws and exchanges.
void ShuffleElements(ArrayView array, std::int32_t n);

}  // namespace sortbench
