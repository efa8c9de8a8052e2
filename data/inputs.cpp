#include "data/inputs.hpp"

#include <algorithm>

#include "data/sort_data.hpp"
#include "platform/exchange.hpp"
#include "platform/random.hpp"

namespace sortbench {
namespace {

constexpr std::int32_t FEW_UNIQUE_VALUES = 16;
constexpr std::int32_t NEARLY_SORTED_EXCHANGES = 5;

struct InputInfo {
  Input input;
  std::string_view name;
  std::string_view holds;  // for --input help, at 460 elements
};
constexpr InputInfo INFOS[] = {
    {Input::RANDOM, "random", "1 to 460, shuffled before every sort (the default)"},
    {Input::ASCENDING, "ascending", "1 to 460 in order"},
    {Input::DESCENDING, "descending", "460 down to 1"},
    {Input::PIPE_ORGAN, "pipe-organ", "the odd values up to 459, then the even ones down to 2"},
    {Input::PUSH_FRONT, "push-front", "2 to 460, then 1"},
    {Input::PUSH_MIDDLE, "push-middle", "1 to 460 with 230 moved to the end"},
    {Input::ALL_EQUAL, "all-equal", "every element 230"},
    {Input::FEW_UNIQUE, "few-unique",
     "16 values 1, 30, ..., 436 in blocks, shuffled before every sort"},
    {Input::NEARLY_SORTED, "nearly-sorted", "1 to 460, then 5 random exchanges before every sort"},
};

const InputInfo& InfoOf(Input input) {
  for (const InputInfo& info : INFOS) {
    if (info.input == input) return info;
  }
  return INFOS[0];
}

// The 16 values stand 29 apart at 460 elements: ceil(n / 16), so that their
// blocks are as long as the values are apart, but never so far apart that
// the last passes n; an array of fewer than 16 elements holds 1..n.
std::int32_t FewUniqueValue(std::int32_t i, std::int32_t n) {
  const std::int32_t values = std::min(FEW_UNIQUE_VALUES, n);
  if (values <= 1) return 1;
  const std::int32_t apart = std::min((n + FEW_UNIQUE_VALUES - 1) / FEW_UNIQUE_VALUES,
                                      (n - 1) / (values - 1));
  const auto block = static_cast<std::int32_t>(std::int64_t{values} * (i - 1) / n);
  return 1 + apart * block;
}

// Element i of a deterministic fill of n elements.
std::int32_t FilledValue(Input input, std::int32_t i, std::int32_t n) {
  switch (input) {
    case Input::RANDOM:
    case Input::ASCENDING:
    case Input::NEARLY_SORTED: return i;
    case Input::DESCENDING: return n + 1 - i;
    case Input::PIPE_ORGAN: return i <= (n + 1) / 2 ? 2 * i - 1 : 2 * (n + 1 - i);
    case Input::PUSH_FRONT: return i < n ? i + 1 : 1;
    case Input::PUSH_MIDDLE: return i < n / 2 ? i : i < n ? i + 1 : n / 2;
    case Input::ALL_EQUAL: return n / 2;
    case Input::FEW_UNIQUE: return FewUniqueValue(i, n);
  }
  return i;
}

std::int32_t IndexOfDraw(double draw, std::int32_t n) {
  // As IndexForDraw: the product is exact, its floor below n.
  return static_cast<std::int32_t>(draw * n) + 1;
}

void ExchangeRandomPairs(ArrayView array, std::int32_t n, std::int32_t exchanges) {
  for (std::int32_t step = 1; step <= exchanges; ++step) {
    const std::int32_t p = IndexOfDraw(platform::UniformDraw(), n);
    const std::int32_t q = IndexOfDraw(platform::UniformDraw(), n);
    platform::Exchange(array[p], array[q]);
  }
}

void Fill(Input input, ArrayView array, std::int32_t n) {
  for (std::int32_t i = 1; i <= n; ++i) array[i] = FilledValue(input, i, n);
}

template <Input INPUT>
void PrepareProgramArray(ArrayView array) {
  PrepareInput(INPUT, array, ELEMENT_COUNT);
}

}  // namespace

std::string_view InputName(Input input) { return InfoOf(input).name; }

std::optional<Input> InputNamed(std::string_view name) {
  for (const InputInfo& info : INFOS) {
    if (info.name == name) return info.input;
  }
  return std::nullopt;
}

std::string InputList() {
  std::string text;
  for (const InputInfo& info : INFOS) {
    text += "  " + std::string(info.name) + std::string(16 - info.name.size(), ' ') +
            std::string(info.holds) + "\n";
  }
  return text;
}

void ShuffleElements(ArrayView array, std::int32_t n) { ExchangeRandomPairs(array, n, n); }

void FillInput(Input input, ArrayView array, std::int32_t n) { Fill(input, array, n); }

void PrepareInput(Input input, ArrayView array, std::int32_t n) {
  switch (input) {
    case Input::RANDOM:
    case Input::FEW_UNIQUE:
      // The sort before left the fill's values in order, which is the fill
      // itself: a shuffle of it is a shuffle of the fill, as the default does.
      ShuffleElements(array, n);
      return;
    case Input::NEARLY_SORTED:
      Fill(input, array, n);
      ExchangeRandomPairs(array, n, NEARLY_SORTED_EXCHANGES);
      return;
    default:
      Fill(input, array, n);
      return;
  }
}

Preparation PreparationOf(Input input) {
  switch (input) {
    case Input::RANDOM:
    case Input::FEW_UNIQUE: return ShuffleArray;
    case Input::ASCENDING: return PrepareProgramArray<Input::ASCENDING>;
    case Input::DESCENDING: return PrepareProgramArray<Input::DESCENDING>;
    case Input::PIPE_ORGAN: return PrepareProgramArray<Input::PIPE_ORGAN>;
    case Input::PUSH_FRONT: return PrepareProgramArray<Input::PUSH_FRONT>;
    case Input::PUSH_MIDDLE: return PrepareProgramArray<Input::PUSH_MIDDLE>;
    case Input::ALL_EQUAL: return PrepareProgramArray<Input::ALL_EQUAL>;
    case Input::NEARLY_SORTED: return PrepareProgramArray<Input::NEARLY_SORTED>;
  }
  return ShuffleArray;
}

}  // namespace sortbench
