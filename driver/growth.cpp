#include "driver/growth.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "data/inputs.hpp"
#include "driver/random_input.hpp"
#include "platform/clock.hpp"
#include "report/statistics.hpp"

namespace sortbench {
namespace {

// Inputs made before the clock starts, one after another in one buffer, so
// that a timed block holds nothing but the sorts.
// One input of the array's length, made as a run's entry makes it and then
// prepared for its sort; for random, the values 1..n shuffled.
void MakeInput(Input input, const ArrayView& array) {
  if (input == Input::RANDOM) {
    FillRandomInput(array);
    return;
  }
  FillInput(input, array, array.LastIndex());
  PrepareInput(input, array, array.LastIndex());
}

class InputBlock {
 public:
  InputBlock(Input input, std::int32_t n, std::int32_t count)
      : input_(input), n_(n), storage_(static_cast<std::size_t>(n) * static_cast<std::size_t>(count)) {
    for (std::int32_t k = 0; k < count; ++k) {
      std::span<std::int32_t> elements(storage_.data() + static_cast<std::size_t>(k) * Length(),
                                       Length());
      views_.emplace_back(elements);
    }
  }

  // The views point into storage_, which a copy would not share.
  InputBlock(const InputBlock&) = delete;
  InputBlock& operator=(const InputBlock&) = delete;

  void Fill() {
    for (const ArrayView& view : views_) MakeInput(input_, view);
  }
  const std::vector<ArrayView>& Views() const { return views_; }

 private:
  std::size_t Length() const { return static_cast<std::size_t>(n_); }

  Input input_;
  std::int32_t n_;
  std::vector<std::int32_t> storage_;
  std::vector<ArrayView> views_;
};

// Every input of a size holds the same values in some order, so one sorted
// copy is the answer to all of them: a result must equal it, which checks
// the order and that no value was lost, doubled or changed.
std::string WrongResult(const ArrayView& result, std::span<const std::int32_t> sorted) {
  const std::span<const std::int32_t> values = result.Values();
  const auto [got, wanted] = std::mismatch(values.begin(), values.end(), sorted.begin());
  if (got == values.end()) return {};
  const auto index = got - values.begin() + 1;
  return "element " + std::to_string(index) + " is " + std::to_string(*got) + ", not " +
         std::to_string(*wanted);
}

std::vector<std::int32_t> SortedInput(Input input, std::int32_t n) {
  std::vector<std::int32_t> values(static_cast<std::size_t>(n));
  MakeInput(input, values);
  std::sort(values.begin(), values.end());
  return values;
}

double TimeBlock(const SortEntry& entry, const InputBlock& block, std::int32_t n) {
  const std::vector<ArrayView>& views = block.Views();
  const double start = platform::ReadClock();
  for (const ArrayView& view : views) CallRoutine(entry, view, n);
  const double end = platform::ReadClock();
  return std::fabs(end - start);
}

struct PointOutcome {
  report::GrowthPoint point;
  std::string wrong;  // empty when every result was right
};

std::string CheckBlock(const InputBlock& block, std::span<const std::int32_t> sorted) {
  for (const ArrayView& view : block.Views()) {
    std::string wrong = WrongResult(view, sorted);
    if (!wrong.empty()) return wrong;
  }
  return {};
}

PointOutcome MeasurePoint(const SortEntry& entry, Input input, std::int32_t n,
                          CountingCall count) {
  PointOutcome outcome;
  report::GrowthPoint& point = outcome.point;
  point.n = n;
  const std::vector<std::int32_t> sorted = SortedInput(input, n);

  // Blocks of more and more sorts until one lasts GROWTH_MIN_BLOCK_S, as
  // Google Benchmark finds its iterations: a guess from one sort alone would
  // be far too few whenever the processor was taken away during it.
  const std::int32_t by_memory =
      static_cast<std::int32_t>(std::max<std::int64_t>(1, GROWTH_BLOCK_ELEMENTS / n));
  std::int32_t sorts = 1;
  for (;;) {
    InputBlock trial(input, n, sorts);
    trial.Fill();
    const double seconds = TimeBlock(entry, trial, n);
    outcome.wrong = CheckBlock(trial, sorted);
    if (!outcome.wrong.empty()) return outcome;
    if (seconds >= GROWTH_MIN_BLOCK_S || sorts == by_memory) break;
    // At most ten times as many at once, a little more than the time asks.
    const double wanted = seconds > 0 ? 1.4 * GROWTH_MIN_BLOCK_S / seconds * sorts : 10.0 * sorts;
    sorts = static_cast<std::int32_t>(
        std::min<double>({std::ceil(wanted), 10.0 * sorts, static_cast<double>(by_memory)}));
  }
  point.sorts_per_block = sorts;

  InputBlock block(input, n, point.sorts_per_block);
  for (std::int32_t b = 0; b < GROWTH_BLOCKS; ++b) {
    block.Fill();
    point.block_s.push_back(TimeBlock(entry, block, n) / point.sorts_per_block);
    outcome.wrong = CheckBlock(block, sorted);
    if (!outcome.wrong.empty()) return outcome;
  }
  point.median_s = report::Median(point.block_s);

  // The counts do not move with the machine: one sort of one more input.
  InputBlock single(input, n, 1);
  single.Fill();
  const OperationCounts counts = count(entry, single.Views().front(), n);
  outcome.wrong = CheckBlock(single, sorted);
  point.counts = {counts.comparisons, counts.exchanges, counts.writes, counts.working_bytes};
  return outcome;
}

}  // namespace

std::vector<report::RoutineGrowth> MeasureGrowth(std::span<const SortEntry> entries,
                                                 const GrowthSettings& settings,
                                                 const GrowthHooks& hooks) {
  std::vector<report::RoutineGrowth> routines;
  for (const SortEntry& entry : entries) {
    if (!HasRoutine(entry)) continue;
    report::RoutineGrowth routine;
    routine.number = entry.number;
    routine.label = std::string(entry.label);
    for (const std::int32_t n : settings.sizes) {
      if (hooks.progress) hooks.progress(entry, n);
      PointOutcome outcome = MeasurePoint(entry, settings.input, n, settings.count);
      if (!outcome.wrong.empty()) {
        routine.stop = report::StopReason::WRONG_RESULT;
        routine.stopped_at = n;
        if (hooks.failure) {
          hooks.failure(routine.label + " sorted " + std::to_string(n) +
                        " elements wrongly: " + outcome.wrong);
        }
        break;
      }
      routine.points.push_back(std::move(outcome.point));
      // At the last size there is nothing left to stop before.
      if (routine.points.back().median_s > settings.budget_s && n != settings.sizes.back()) {
        routine.stop = report::StopReason::BUDGET;
        routine.stopped_at = n;
        break;
      }
    }
    routines.push_back(std::move(routine));
  }
  return routines;
}

}  // namespace sortbench
