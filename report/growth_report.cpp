/*
 * Fits each routine's points against complexity laws and renders the growth run as a text table.
 * FitRoutine builds one sample per point, from the median times and from the operation counts, and
 * the report keeps the result in run.fits beside the routine. GrowthTable then reads those fits,
 * the points at n = 1024 and at the largest size, and StopText, all through the small formatting
 * helpers below.
 */
#include "report/growth_report.hpp"

#include <vector>

#include "report/number_format.hpp"
#include "report/text_table.hpp"

namespace report {
namespace {

// The column shows "-" for a routine with no point at exactly this n.
constexpr std::int32_t TABLE_SIZE = 1024;  // the size of the table's first ns column

// "0.42 n^2 (3.1 %)": the coefficient in the unit given, the law, the RMS error.
std::string FitText(const std::optional<ComplexityFit>& fit, double unit, const char* none) {
  // The precision shrinks as the coefficient grows. A time fit of 4.2e-10 s with unit 1e-9 prints
  // as 0.42 with 2 decimals; 12.3 gets 1 and 0.05 gets 4.
  if (!fit) return none;
  const LawFit& best = fit->best;
  const double coefficient = best.coefficient / unit;
  const int decimals = coefficient >= 100 ? 0 : coefficient >= 10 ? 1 : coefficient >= 0.1 ? 2 : 4;
  return Fixed(coefficient, decimals) + " " + std::string(LawName(best.law)) + " (" +
         Fixed(best.rms_percent, 1) + " %)";
}

std::string NsText(const GrowthPoint* point) {
  return point == nullptr ? "-" : Fixed(NsPerElement(*point), 1);
}

const GrowthPoint* PointAt(const RoutineGrowth& routine, std::int32_t n) {
  for (const GrowthPoint& point : routine.points) {
    if (point.n == n) return &point;
  }
  return nullptr;
}

}  // namespace

// Every point feeds the time samples. The count fit runs only when at least one point was counted,
// and then uncounted points enter it with zero operations.
RoutineFits FitRoutine(const RoutineGrowth& routine) {
  RoutineFits fits;
  std::vector<GrowthSample> times;
  std::vector<GrowthSample> counts;
  bool counted = false;
  for (const GrowthPoint& point : routine.points) {
    times.push_back({static_cast<double>(point.n), point.median_s});
    counts.push_back({static_cast<double>(point.n), static_cast<double>(point.counts.Operations())});
    counted = counted || point.counts.Counted();
  }
  fits.times = FitComplexity(times);
  // The exponent comes from the same time samples as the time fit.
  fits.exponent = LogLogExponent(times);
  if (counted) fits.counts = FitComplexity(counts);
  // Remains false unless both fits exist, so a run without counts never marks a difference.
  fits.laws_differ = fits.counts && fits.times && fits.counts->best.law != fits.times->best.law;
  return fits;
}

// Example: a median of 2.048e-5 s at n = 1024 gives 20 ns per element.
double NsPerElement(const GrowthPoint& point) { return point.median_s / point.n * 1e9; }

std::string StopText(const RoutineGrowth& routine, double budget_s) {
  switch (routine.stop) {
    case StopReason::NONE: return {};
    case StopReason::BUDGET: {
      const GrowthPoint* point = PointAt(routine, routine.stopped_at);
      // When no point exists at the stopping size, the text shows 0 seconds.
      const double seconds = point == nullptr ? 0 : point->median_s;
      return "at " + std::to_string(routine.stopped_at) + ": " + Fixed(seconds, 3) +
             " s a sort, over " + RoundTrip(budget_s) + " s";
    }
    case StopReason::WRONG_RESULT:
      return "at " + std::to_string(routine.stopped_at) + ": a wrong result";
  }
  // Reached only by a StopReason value outside the three cases.
  return {};
}

// One row per routine, with fits read from run.fits by the same index. An asterisk on the time fit
// is explained by a footnote that is printed only when some row has one.
std::string GrowthTable(const GrowthReport& run) {
  TextTable table;
  table.header = {"#",         "Sort", "From counts", "From times [ns]", "Exponent",
                  "ns/el 1024", "ns/el largest", "Largest", "Stopped"};
  table.left_aligned = {false, true, true, true, false, false, false, false, true};
  bool any_differ = false;
  for (std::size_t i = 0; i < run.routines.size(); ++i) {
    const RoutineGrowth& routine = run.routines[i];
    const RoutineFits& fits = run.fits[i];
    const GrowthPoint* largest = routine.points.empty() ? nullptr : &routine.points.back();
    std::string from_times = FitText(fits.times, 1e-9, "-");
    if (fits.laws_differ) {
      from_times += " *";
      any_differ = true;
    }
    table.rows.push_back({
        std::to_string(routine.number),
        routine.label,
        FitText(fits.counts, 1, "no counts"),
        from_times,
        fits.exponent ? Fixed(*fits.exponent, 2) : "-",
        NsText(PointAt(routine, TABLE_SIZE)),
        NsText(largest),
        largest == nullptr ? "-" : std::to_string(largest->n),
        routine.stop == StopReason::NONE ? "no" : StopText(routine, run.budget_s),
    });
  }
  // A routine list with no sizes prints 0 to 0 instead of reading past the ends of sizes.
  std::string text = "How the cost grows: " + run.input + " input, " +
                     std::to_string(run.sizes.size()) + " sizes from " +
                     std::to_string(run.sizes.empty() ? 0 : run.sizes.front()) + " to " +
                     std::to_string(run.sizes.empty() ? 0 : run.sizes.back()) +
                     ", each point the median of " + std::to_string(run.blocks) +
                     " blocks; a sort stops growing above " + RoundTrip(run.budget_s) + " s\n";
  text += table.Render();
  text += "From counts: comparisons + exchanges + writes of one sort. From times: ns of one sort.\n"
          "Each: the coefficient, the law of least RMS error and that error in % of the mean.\n"
          "Exponent: the slope of the times on log-log axes over the largest 4 sizes.\n";
  if (any_differ) {
    text += "*: the law that fits the times best is not the one that fits the counts (caches, "
            "branch prediction).\n";
  }
  return text;
}

}  // namespace report
