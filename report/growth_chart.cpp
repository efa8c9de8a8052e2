/*
 * Draws a growth run as a standalone SVG image: time per element against n, with both axes
 * logarithmic. AxesFor picks whole-step axis ranges from the positive points, and every later
 * drawing maps values through the resulting Axes. GrowthChart then stacks the layers in order: the
 * grid, the dashed reference slopes, the routine labels, each routine's polyline with point
 * circles, and the axis titles and footer. Label positions are taken from each routine's last
 * plottable point and then pushed apart by SpreadLabels. A routine's index picks its colour for
 * both its label and its line.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "report/growth_report.hpp"
#include "report/number_format.hpp"
#include "report/text_escapes.hpp"

namespace report {
namespace {

// The picture's layout, in pixels. Labels stand right of the plot, at the
// ends of their lines, so there is no legend to hunt for.
constexpr int WIDTH = 940;
constexpr int HEIGHT = 640;
constexpr double PLOT_LEFT = 90;
constexpr double PLOT_RIGHT = 800;  // the labels of the lines that reach it stand beyond
constexpr double PLOT_TOP = 60;
constexpr double PLOT_BOTTOM = 550;
constexpr double LABEL_GAP = 13;  // least distance between two labels' baselines

constexpr const char* TEXT_COLOUR = "#1a1a1a";
constexpr const char* QUIET_COLOUR = "#5a5a5a";
constexpr const char* REFERENCE_COLOUR = "#8a8a8a";
constexpr const char* FONT = "DejaVu Sans, Verdana, Arial, sans-serif";
// Twelve colours that stay apart from one another on white.
constexpr const char* LINE_COLOURS[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728",
                                        "#9467bd", "#8c564b", "#e377c2", "#7f7f7f",
                                        "#bcbd22", "#17becf", "#393b79", "#637939"};

// Coordinates are written with one decimal, which is finer than a pixel needs.
std::string Px(double value) { return Fixed(value, 1); }

// x from log2 n, y from log10 of ns per element, each over whole steps.
struct Axes {
  // These defaults span four octaves of n and one decade of ns. They are used unchanged when no
  // point has a positive time.
  double low_log2 = 4;
  double high_log2 = 16;
  double low_decade = 0;
  double high_decade = 1;

  // Maps n linearly in log2 across the plot width. With 4 to 16, n = 1024 gives (10 - 4) / 12 =
  // 0.5, so x = 90 + 0.5 * 710 = 445.
  double X(double n) const {
    return PLOT_LEFT + (std::log2(n) - low_log2) / (high_log2 - low_log2) * (PLOT_RIGHT - PLOT_LEFT);
  }
  // SVG y grows downward, so the value is subtracted from PLOT_BOTTOM. high_decade lands on
  // PLOT_TOP and larger times sit higher.
  double Y(double ns) const {
    return PLOT_BOTTOM -
           (std::log10(ns) - low_decade) / (high_decade - low_decade) * (PLOT_BOTTOM - PLOT_TOP);
  }
};

// Finds the smallest and largest n and ns over every point with a positive time. The first such
// point seeds all four values, because the zero initial values would otherwise win the min.
Axes AxesFor(const GrowthReport& run) {
  double least_n = 0, most_n = 0, least_ns = 0, most_ns = 0;
  bool any = false;
  for (const RoutineGrowth& routine : run.routines) {
    for (const GrowthPoint& point : routine.points) {
      const double ns = NsPerElement(point);
      // The negated test also drops NaN as well as zero and negative times, since their logarithms
      // have no place on the axes.
      if (!(ns > 0)) continue;
      least_n = any ? std::min(least_n, static_cast<double>(point.n)) : point.n;
      most_n = any ? std::max(most_n, static_cast<double>(point.n)) : point.n;
      least_ns = any ? std::min(least_ns, ns) : ns;
      most_ns = any ? std::max(most_ns, ns) : ns;
      any = true;
    }
  }
  Axes axes;
  if (!any) return axes;
  // Example: n from 16 to 100000 gives log2 4 and 16.6, so the range is 4 to 17; ns from 1.5 to
  // 250 gives decades 0 to 3. The max with low + 1 keeps each span at least one step even when
  // every point is equal, so X and Y never divide by zero.
  axes.low_log2 = std::floor(std::log2(least_n));
  axes.high_log2 = std::max(axes.low_log2 + 1, std::ceil(std::log2(most_n)));
  axes.low_decade = std::floor(std::log10(least_ns));
  axes.high_decade = std::max(axes.low_decade + 1, std::ceil(std::log10(most_ns)));
  return axes;
}

// Tick labels are shown in units of 1048576 with an M, or 1024 with a k, below that raw n.
std::string SizeText(double n) {
  if (n >= 1048576) return RoundTrip(n / 1048576) + "M";
  if (n >= 1024) return RoundTrip(n / 1024) + "k";
  return RoundTrip(n);
}

std::string Line(double x1, double y1, double x2, double y2, const std::string& rest) {
  return "<line x1=\"" + Px(x1) + "\" y1=\"" + Px(y1) + "\" x2=\"" + Px(x2) + "\" y2=\"" + Px(y2) +
         "\" " + rest + "/>\n";
}

// Draws the vertical ticks at powers of two, the horizontal decade lines with their labels, then
// the plot frame over them.
std::string Grid(const Axes& axes) {
  std::string svg = "<g font-size=\"12\" fill=\"" + std::string(QUIET_COLOUR) + "\">\n";
  // A tick at each power of two, every second one when there are many.
  const int octaves = static_cast<int>(axes.high_log2 - axes.low_log2);
  // More than twelve octaves would crowd the labels. With 4 to 20 (16 octaves), ticks fall at 2^4,
  // 2^6 and so on up to 2^20.
  const int every = octaves > 12 ? 2 : 1;
  for (int k = 0; k <= octaves; k += every) {
    const double n = std::exp2(axes.low_log2 + k);
    const double x = axes.X(n);
    svg += Line(x, PLOT_TOP, x, PLOT_BOTTOM + 5,
                "class=\"tick-n\" data-n=\"" + RoundTrip(n) + "\" stroke=\"#e0e0e0\"");
    svg += "<text x=\"" + Px(x) + "\" y=\"" + Px(PLOT_BOTTOM + 20) + "\" text-anchor=\"middle\">" +
           SizeText(n) + "</text>\n";
  }
  // A decade a labelled line; 2 and 5 times it fainter.
  for (double decade = axes.low_decade; decade <= axes.high_decade; ++decade) {
    const double ns = std::pow(10.0, decade);
    const double y = axes.Y(ns);
    svg += Line(PLOT_LEFT - 5, y, PLOT_RIGHT, y,
                "class=\"tick-ns\" data-ns=\"" + RoundTrip(ns) + "\" stroke=\"#d0d0d0\"");
    svg += "<text x=\"" + Px(PLOT_LEFT - 9) + "\" y=\"" + Px(y + 4) + "\" text-anchor=\"end\">" +
           Fixed(ns, std::max(0, static_cast<int>(-decade))) + "</text>\n";
    // The top decade is the plot's top edge, so no minor lines are drawn above it.
    if (decade == axes.high_decade) break;
    for (const double minor : {2.0, 5.0}) {
      const double my = axes.Y(ns * minor);
      svg += Line(PLOT_LEFT, my, PLOT_RIGHT, my, "stroke=\"#f0f0f0\"");
    }
  }
  svg += "</g>\n";
  svg += "<rect x=\"" + Px(PLOT_LEFT) + "\" y=\"" + Px(PLOT_TOP) + "\" width=\"" +
         Px(PLOT_RIGHT - PLOT_LEFT) + "\" height=\"" + Px(PLOT_BOTTOM - PLOT_TOP) +
         "\" fill=\"none\" stroke=\"#808080\"/>\n";
  return svg;
}

// The slopes that n log n and n^2 give time per element (log n and n), drawn
// from the middle of the smallest size's points so that a line can be held
// against them; each ends where it leaves the plot.
std::string References(const GrowthReport& run, const Axes& axes) {
  // Collects the first point's ns of every routine whose first point is at the smallest first n. A
  // smaller first n clears what was gathered so far.
  std::vector<double> first;
  double first_n = 0;
  for (const RoutineGrowth& routine : run.routines) {
    if (routine.points.empty() || !(NsPerElement(routine.points.front()) > 0)) continue;
    if (first_n == 0 || routine.points.front().n < first_n) {
      first_n = routine.points.front().n;
      first.clear();
    }
    if (routine.points.front().n == first_n) first.push_back(NsPerElement(routine.points.front()));
  }
  // Below n = 2, log2 of the starting size is zero or less, so the n log n ratio would divide by
  // zero or flip sign.
  if (first.empty() || first_n < 2) return {};
  std::sort(first.begin(), first.end());
  // The middle of the sorted values; with an even count this takes the upper of the two, for
  // example index 2 of 4.
  const double start_ns = first[first.size() / 2];
  const double end_n = std::exp2(axes.high_log2);
  const double top_ns = std::pow(10.0, axes.high_decade);
  struct Reference {
    const char* name;
    const char* label;
    double (*per_element)(double n, double n0);
  };
  const Reference references[] = {
      {"n-log-n", "n log n", [](double n, double n0) { return std::log2(n) / std::log2(n0); }},
      {"n-squared", "n\u00b2", [](double n, double n0) { return n / n0; }},
  };
  std::string svg = "<g font-size=\"12\" font-style=\"italic\" fill=\"" +
                    std::string(REFERENCE_COLOUR) + "\">\n";
  for (const Reference& reference : references) {
    std::string points;
    double last_x = 0, last_y = 0;
    constexpr int STEPS = 64;
    for (int step = 0; step <= STEPS; ++step) {
      // Sizes are spaced geometrically from first_n to the right edge, so the 65 samples sit
      // evenly along the log axis.
      const double n = first_n * std::pow(end_n / first_n, static_cast<double>(step) / STEPS);
      const double ns = start_ns * reference.per_element(n, first_n);
      // Stops once the curve rises above the plot top. The label then stands at the last sample
      // inside the plot.
      if (ns > top_ns) break;
      last_x = axes.X(n);
      last_y = axes.Y(ns);
      if (!points.empty()) points += ' ';
      points += Px(last_x) + "," + Px(last_y);
    }
    svg += "<polyline class=\"reference\" data-law=\"" + std::string(reference.name) +
           "\" points=\"" + points + "\" fill=\"none\" stroke=\"" + REFERENCE_COLOUR +
           "\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"/>\n";
    svg += "<text x=\"" + Px(last_x - 4) + "\" y=\"" + Px(last_y - 6) +
           "\" text-anchor=\"end\">" + reference.label + "</text>\n";
  }
  svg += "</g>\n";
  return svg;
}

// A label's rough width: DejaVu Sans at 12 px averages under 7 px a character.
double LabelWidth(const std::string& text) { return 7.0 * static_cast<double>(text.size()); }

// routine indexes run.routines and picks the label's colour; x and y start just right of the
// line's last point.
struct Label {
  std::size_t routine;
  std::string text;
  double x;
  double y;  // its baseline
};

// Each label in the order of its height moves down just far enough to clear
// every label placed before it that it would overlap.
void SpreadLabels(std::vector<Label>& labels) {
  // Sorted top to bottom, so each label is only checked against those above it.
  std::sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.y < b.y; });
  for (std::size_t k = 0; k < labels.size(); ++k) {
    // Repeats after any move, since dropping below one label can bring it within the gap of
    // another already checked.
    for (bool moved = true; moved;) {
      moved = false;
      for (std::size_t m = 0; m < k; ++m) {
        // Two labels clash only when their estimated widths overlap horizontally and their
        // baselines are closer than LABEL_GAP.
        const bool across = labels[k].x < labels[m].x + LabelWidth(labels[m].text) &&
                            labels[m].x < labels[k].x + LabelWidth(labels[k].text);
        if (across && std::fabs(labels[k].y - labels[m].y) < LABEL_GAP) {
          labels[k].y = labels[m].y + LABEL_GAP;
          moved = true;
        }
      }
    }
  }
}

}  // namespace

// Axes are computed once up front, so the grid, the references, the labels and the lines all share
// one mapping.
std::string GrowthChart(const GrowthReport& run) {
  const Axes axes = AxesFor(run);
  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(WIDTH) +
         "\" height=\"" + std::to_string(HEIGHT) + "\" viewBox=\"0 0 " + std::to_string(WIDTH) +
         " " + std::to_string(HEIGHT) + "\" font-family=\"" + FONT + "\">\n";
  svg += "<title>sortbench: how each sort's time per element grows with n</title>\n";
  svg += "<rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"20\" y=\"30\" font-size=\"17\" font-weight=\"bold\" fill=\"" +
         std::string(TEXT_COLOUR) + "\">Time per element against n, " + XmlEscaped(run.input) +
         " input, both axes logarithmic</text>\n";
  svg += Grid(axes);
  svg += References(run, axes);

  // Each label stands just right of its line's last point, drawn first so
  // that no line or point is ever hidden under one; a white edge keeps it
  // readable where a line passes under it. Labels that would overlap move
  // apart just enough.
  std::vector<Label> labels;
  // One label per routine that has a plottable point, carrying a note when the routine stopped
  // early.
  for (std::size_t i = 0; i < run.routines.size(); ++i) {
    const RoutineGrowth& routine = run.routines[i];
    std::string text = routine.label;
    if (routine.stop == StopReason::BUDGET) text += " (budget)";
    if (routine.stop == StopReason::WRONG_RESULT) text += " (wrong result)";
    // Walks backward to the largest n with a positive time, which is where that routine's line
    // ends.
    for (auto point = routine.points.rbegin(); point != routine.points.rend(); ++point) {
      if (!(NsPerElement(*point) > 0)) continue;
      // The +8 clears the point's circle, and the +4 drops the baseline so the text sits centred
      // on the point.
      labels.push_back({i, text, axes.X(point->n) + 8, axes.Y(NsPerElement(*point)) + 4});
      break;
    }
  }
  SpreadLabels(labels);
  svg += "<g font-size=\"12\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\" "
         "stroke-linejoin=\"round\">\n";
  for (const Label& label : labels) {
    svg += "<text class=\"label\" data-routine=\"" +
           std::to_string(run.routines[label.routine].number) + "\" x=\"" + Px(label.x) +
           "\" y=\"" + Px(label.y) + "\" fill=\"" +
           LINE_COLOURS[label.routine % std::size(LINE_COLOURS)] + "\">" + XmlEscaped(label.text) +
           "</text>\n";
  }
  svg += "</g>\n";

  // A routine's line and its circles share one group whose data-routine matches its label's.
  for (std::size_t i = 0; i < run.routines.size(); ++i) {
    const RoutineGrowth& routine = run.routines[i];
    // Keyed on the same index as the label's colour, so they match. A 13th routine wraps around to
    // the first colour.
    const std::string colour = LINE_COLOURS[i % std::size(LINE_COLOURS)];
    std::string points;
    std::string marks;
    for (const GrowthPoint& point : routine.points) {
      const double ns = NsPerElement(point);
      if (!(ns > 0)) continue;  // no place on a log axis
      const double x = axes.X(point.n);
      const double y = axes.Y(ns);
      if (!points.empty()) points += ' ';
      points += Px(x) + "," + Px(y);
      marks += "<circle class=\"point\" data-routine=\"" + std::to_string(routine.number) +
               "\" data-n=\"" + std::to_string(point.n) + "\" data-ns=\"" + RoundTrip(ns) +
               "\" cx=\"" + Px(x) + "\" cy=\"" + Px(y) + "\" r=\"3\" fill=\"" + colour + "\"/>\n";
    }
    // A routine with no positive time gets no group at all, just as it gets no label.
    if (points.empty()) continue;
    svg += "<g class=\"routine\" data-routine=\"" + std::to_string(routine.number) + "\">\n";
    svg += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + colour +
           "\" stroke-width=\"2\"/>\n";
    svg += marks + "</g>\n";
  }

  const double centre = (PLOT_LEFT + PLOT_RIGHT) / 2;
  svg += "<g font-size=\"13\" fill=\"" + std::string(TEXT_COLOUR) + "\" text-anchor=\"middle\">\n";
  svg += "<text x=\"" + Px(centre) + "\" y=\"" + Px(PLOT_BOTTOM + 42) +
         "\">n, the elements sorted</text>\n";
  svg += "<text transform=\"translate(28 " + Px((PLOT_TOP + PLOT_BOTTOM) / 2) +
         ") rotate(-90)\">ns per element of one sort (median of " + std::to_string(run.blocks) +
         " blocks)</text>\n";
  const RunContext& context = run.context;
  std::string machine = context.system.cpu_model.empty() ? "an unknown CPU" : context.system.cpu_model;
  machine += ", " + std::to_string(context.system.cores) +
             (context.system.cores == 1 ? " core" : " cores");
  // Only the first of the three load figures is shown, and only when load readings exist.
  if (context.system.load) machine += ", load " + Fixed((*context.system.load)[0], 2);
  svg += "<text x=\"" + Px(centre) + "\" y=\"" + Px(PLOT_BOTTOM + 66) + "\" font-size=\"12\" fill=\"" +
         QUIET_COLOUR + "\">" + XmlEscaped(machine) + " \u00b7 " + XmlEscaped(context.date) +
         " \u00b7 dashed: the slopes of n log n and n\u00b2 \u00b7 sortbench " +
         XmlEscaped(context.version) + "</text>\n";
  svg += "</g>\n</svg>\n";
  return svg;
}

}  // namespace report
