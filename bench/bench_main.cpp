// The benchmark program: Google Benchmark's table as the rows finish, then a
// summary of the routines beside their plain loops and of the work around
// them, in Markdown.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "bench/counters.hpp"
#include "bench/registry.hpp"
#include "bench/workload.hpp"
#include "driver/sort_table.hpp"

namespace sortbench::bench {
namespace {

// Three significant digits, or as many as a whole number needs.
std::string Figure(double value) {
  // The decimals are picked from the magnitude, so a negative value formats like a positive one:
  // 5.678 gives "5.68", 12.345 gives "12.3" and 0.01234 gives "0.012".
  char text[32];
  const double size = value < 0 ? -value : value;
  const char* format = size >= 100 ? "%.0f" : size >= 10 ? "%.1f" : size >= 1 ? "%.2f" : "%.3f";
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// rfind at position 0 is a starts-with test; rows that match go to the routine tables, and all
// others go to PrintRest.
bool IsSortRow(const std::string& name) {
  return name.rfind(ROUTINE_PREFIX, 0) == 0 || name.rfind(PLAIN_PREFIX, 0) == 0 ||
         name.rfind(SCALAR_PREFIX, 0) == 0 || name.rfind(STD_SORT_NAME, 0) == 0;
}

// Prints Google Benchmark's console table as runs finish, records each benchmark's figures through
// Keep, and in Finalize appends Markdown tables built from those records.
class SummaryReporter final : public benchmark::ConsoleReporter {
 public:
  SummaryReporter(OutputOptions options, double copy_ns)
      : ConsoleReporter(options), copy_ns_(copy_ns) {}

  // With repetitions only their least values are shown, one line a benchmark.
  void ReportRuns(const std::vector<Run>& reports) override {
    // Every run reaches Keep, but only lone runs, failed runs and the LEAST aggregate reach the
    // console, so means, medians and single repetitions stay hidden.
    std::vector<Run> shown;
    for (const Run& run : reports) {
      Keep(run);
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (single || run.error_occurred || run.aggregate_name == LEAST) shown.push_back(run);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  void Finalize() override {
    // The base table is closed first, so the Markdown follows it on the same stream.
    ConsoleReporter::Finalize();
    std::ostream& out = GetOutputStream();
    PrintRoutines(out);
    PrintScalarLoops(out);
    PrintRest(out);
  }

 private:
  // One benchmark's kept figures; rank stays -1 until a run with an ns/call counter arrives, and
  // an entry left at -1 prints as error.
  struct Figures {
    int rank = -1;  // a single run 0, the median 1, the least 2: the highest is kept
    bool failed = false;
    double per_call = 0;
    double per_unit = 0;
    std::string unit;
  };

  // A run replaces the kept figures when its rank is at least the kept one: with repetitions,
  // iteration runs (0) give way to the median (1) and then to the least (2), while any other
  // aggregate (-1) never raises the rank. A failed run creates the entry and marks it, but leaves
  // its figures alone.
  void Keep(const Run& run) {
    const int rank = run.run_type == Run::RT_Iteration ? 0
                     : run.aggregate_name == "median"  ? 1
                     : run.aggregate_name == LEAST     ? 2
                                                       : -1;
    Figures& kept = figures_[run.run_name.function_name];
    if (run.error_occurred) kept.failed = true;
    if (rank < kept.rank || run.error_occurred) return;
    const auto call = run.counters.find(NS_PER_CALL);
    if (call == run.counters.end()) return;
    kept.rank = rank;
    kept.per_call = call->second.value;
    // The unit is the name of the last counter other than ns/call in the counters' order, which
    // for a row whose counters all come from LoopClock is its single ns/<unit>.
    for (const auto& [name, counter] : run.counters) {
      if (name != NS_PER_CALL) {
        kept.unit = name;
        kept.per_unit = counter.value;
      }
    }
  }

  const Figures* Find(const std::string& name) const {
    const auto found = figures_.find(name);
    if (found == figures_.end() || found->second.rank < 0) return nullptr;
    return &found->second;
  }

  // Whether any shape of prefix + routine was run.
  bool AnyFigures(const char* prefix, const std::string& routine) const {
    // Failed benchmarks count too, so a routine whose runs all failed still gets a row of error
    // cells.
    return std::any_of(SHAPES.begin(), SHAPES.end(), [&](Shape shape) {
      return figures_.count(BenchmarkName({prefix, routine, "/", ShapeName(shape)})) != 0;
    });
  }

  // "µs/call (routine / plain loop)" for one shape.
  std::string Cell(const std::string& routine, const Figures* plain) const {
    const Figures* mine = Find(routine);
    // An empty cell means the benchmark was not run, for instance because it was filtered out;
    // error means it ran but left no figures.
    if (mine == nullptr) return figures_.count(routine) != 0 ? "error" : "";
    // Nanoseconds become microseconds: 46000 ns per call against a plain loop of 23000 gives "46.0
    // (2.00)".
    std::string cell = Figure(mine->per_call / 1000);
    // The ratio is left out when the plain loop is missing or its time is zero or below.
    if (plain != nullptr && plain->per_call > 0) {
      cell += " (" + Figure(mine->per_call / plain->per_call) + ")";
    }
    return cell;
  }

  void PrintRoutines(std::ostream& out) const {
    const bool any = std::any_of(figures_.begin(), figures_.end(), [](const auto& named) {
      return IsSortRow(named.first);
    });
    if (!any) return;
    out << "\nRoutines, 460 elements a call: CPU µs per call, the least of the repetitions,"
        << " with the copy of the input (" << Figure(copy_ns_) << " ns) taken off; in brackets"
        << " the routine's time over its plain loop's.\n\n"
        << "| # | routine | shuffled | ns/element | plain loop | ascending | descending | "
           "few distinct |\n"
        << "|---:|---|---:|---:|---:|---:|---:|---:|\n";
    // Rows follow the sort table's order; an entry with no shape run as a routine benchmark is
    // skipped.
    for (const SortEntry& entry : SortTable) {
      const std::string routine = RoutineName(entry);
      if (!AnyFigures(ROUTINE_PREFIX, routine)) continue;
      out << "| " << entry.number << " | " << routine;
      for (const Shape shape : SHAPES) {
        const std::string suffix = BenchmarkName({"/", ShapeName(shape)});
        const Figures* plain = Find(BenchmarkName({PLAIN_PREFIX, routine, suffix}));
        out << " | " << Cell(BenchmarkName({ROUTINE_PREFIX, routine, suffix}), plain);
        // The ns/element and plain-loop columns are written right after the shuffled cell, so the
        // header lines up only while SHUFFLED is the first of SHAPES.
        if (shape == Shape::SHUFFLED) {
          const Figures* mine = Find(BenchmarkName({ROUTINE_PREFIX, routine, suffix}));
          out << " | " << (mine != nullptr ? Figure(mine->per_unit) : "") << " | "
              << (plain != nullptr ? Figure(plain->per_call / 1000) : "—");
        }
      }
      out << " |\n";
    }
    // std::sort has no routine prefix and no plain loop: its names are STD_SORT_NAME/<shape>, its
    // cells carry no ratio, and its plain-loop column stays empty.
    if (!AnyFigures(STD_SORT_NAME, "")) return;
    out << "| | std::sort";
    for (const Shape shape : SHAPES) {
      const std::string name = BenchmarkName({STD_SORT_NAME, "/", ShapeName(shape)});
      out << " | " << Cell(name, nullptr);
      if (shape == Shape::SHUFFLED) {
        const Figures* mine = Find(name);
        out << " | " << (mine != nullptr ? Figure(mine->per_unit) : "") << " | ";
      }
    }
    out << " |\n";
  }

  // The neighbour-exchange loops without the SLP vectoriser, in brackets
  // their time over the routine's.
  void PrintScalarLoops(std::ostream& out) const {
    // The header is written just before the first row, so the table is left out when no scalar
    // benchmark ran. The ratio's denominator is the routine, so a value above 1 means the scalar
    // loop is slower.
    bool header = false;
    for (const SortEntry& entry : SortTable) {
      const std::string routine = RoutineName(entry);
      std::string row = "| " + routine;
      if (!AnyFigures(SCALAR_PREFIX, routine)) continue;
      for (const Shape shape : SHAPES) {
        const std::string suffix = BenchmarkName({"/", ShapeName(shape)});
        row += " | " + Cell(BenchmarkName({SCALAR_PREFIX, routine, suffix}),
                            Find(BenchmarkName({ROUTINE_PREFIX, routine, suffix})));
      }
      if (!header) {
        out << "\nThe same loops compiled with -fno-tree-slp-vectorize: CPU µs per call, and in"
            << " brackets their time over the routine's.\n\n"
            << "| routine | shuffled | ascending | descending | few distinct |\n"
            << "|---|---:|---:|---:|---:|\n";
        header = true;
      }
      out << row << " |\n";
    }
  }

  void PrintRest(std::ostream& out) const {
    bool header = false;
    // figures_ is a std::map, so these rows come out sorted by name.
    for (const auto& [name, figures] : figures_) {
      if (IsSortRow(name)) continue;
      if (!header) {
        out << "\n| benchmark | CPU ns per call | per unit |\n|---|---:|---:|\n";
        header = true;
      }
      if (figures.rank < 0) {
        out << "| " << name << " | error | |\n";
        continue;
      }
      out << "| " << name << " | " << Figure(figures.per_call) << " | "
          << Figure(figures.per_unit) << " " << figures.unit << " |\n";
    }
  }

  double copy_ns_;
  std::map<std::string, Figures> figures_;
};

}  // namespace

// Adds a LEAST statistic, the smallest value over the repetitions (0 when there are none).
// ReportRuns shows this statistic, and Keep ranks it above the median.
benchmark::internal::Benchmark* WithLeast(benchmark::internal::Benchmark* benchmark) {
  return benchmark->ComputeStatistics(LEAST, [](const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
  });
}

}  // namespace sortbench::bench

int main(int argc, char** argv) {
  using namespace sortbench::bench;
  // Initialize takes out the flags Google Benchmark knows; anything left over is reported and ends
  // the program with status 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // The pools and the copy's cost come first, outside every timing.
  for (const Shape shape : SHAPES) InputPool(shape);
  const double copy_ns = CopyCostNs();

  RegisterRoutineBenchmarks();
  RegisterPlatformBenchmarks();
  RegisterSoundBenchmarks();
  // Tabular puts each counter in its own column; colour is asked for only when stdout is a
  // terminal, so redirected output holds no escape codes.
  const auto options = static_cast<benchmark::ConsoleReporter::OutputOptions>(
      benchmark::ConsoleReporter::OO_Tabular |
      (isatty(STDOUT_FILENO) != 0 ? benchmark::ConsoleReporter::OO_Color : 0));
  SummaryReporter reporter(options, copy_ns);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
