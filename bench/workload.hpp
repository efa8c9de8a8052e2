#pragma once
// The inputs of the routine benchmarks: for each shape a pool of arrays of
// ELEMENT_COUNT elements, handed out in turn, so that every timed call sorts a
// fresh input and the branch predictor cannot learn one arrangement.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/sort_data.hpp"

namespace sortbench::bench {

enum class Shape { SHUFFLED, ASCENDING, DESCENDING, FEW_DISTINCT };

inline constexpr std::array<Shape, 4> SHAPES{Shape::SHUFFLED, Shape::ASCENDING,
                                             Shape::DESCENDING, Shape::FEW_DISTINCT};

// "shuffled", "ascending", "descending", "few_distinct".
std::string_view ShapeName(Shape shape);

inline constexpr std::size_t POOL_SIZE = 300;
inline constexpr std::int32_t DISTINCT_VALUES = 10;

using Input = std::array<std::int32_t, ELEMENT_COUNT>;

// Built on first use. SHUFFLED holds what the program's timed loop sorts: each
// input is 1..ELEMENT_COUNT after one ShuffleArray, the generator running on
// from its first draw. FEW_DISTINCT maps those permutations onto
// DISTINCT_VALUES values, each ELEMENT_COUNT / DISTINCT_VALUES times.
const std::vector<Input>& InputPool(Shape shape);

// Copies the pool's inputs in turn to elements 1..ELEMENT_COUNT of a target.
class InputFeed {
 public:
  explicit InputFeed(Shape shape) : pool_(InputPool(shape)) {}

  void CopyNextTo(std::int32_t* first) noexcept;
  const Input& Last() const noexcept { return pool_[last_]; }

 private:
  const std::vector<Input>& pool_;
  std::size_t next_ = 0;
  std::size_t last_ = 0;
};

// What one InputFeed::CopyNextTo costs, in nanoseconds of thread CPU time:
// the smallest of a few rounds of copies back to back, measured once.
double CopyCostNs();

// Nanoseconds of CPU time that the calling thread has used.
double ThreadCpuNs();

}  // namespace sortbench::bench
