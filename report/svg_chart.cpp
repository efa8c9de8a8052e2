/*
 * Draws an SVG bar chart of each entry's net time. First one axis is fitted to every net median,
 * minimum, maximum and CPU time. Then the text is written top to bottom: title, legend, grid and
 * tick labels, one row per entry (a bar from zero to the net median, a whisker from the fastest to
 * the slowest net run, a CPU mark), and footer lines. Rows take entries and statistics by the same
 * index. Later elements paint over earlier ones, and data-* attributes carry the exact seconds
 * beside the drawn pixels.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "report/formats.hpp"
#include "report/number_format.hpp"
#include "report/operation_figures.hpp"
#include "report/text_escapes.hpp"

namespace report {
namespace {

// The picture's layout, in pixels.
constexpr int WIDTH = 900;
// Labels end 10 px left of this, right-aligned, so the space to the left belongs to them.
constexpr int PLOT_LEFT = 190;   // x of the axis' lowest tick
constexpr int PLOT_RIGHT = 720;  // x of its highest; values are written beyond the bars
// Each row is ROW_HEIGHT tall and centres its bar: the top is (26 - 14) / 2 = 6 px down from the
// row's start.
constexpr int FIRST_ROW_TOP = 70;
constexpr int ROW_HEIGHT = 26;
constexpr int BAR_HEIGHT = 14;
constexpr int TARGET_TICKS = 6;

constexpr const char* BAR_COLOUR = "#4a7fb5";
constexpr const char* WHISKER_COLOUR = "#1a1a1a";
constexpr const char* CPU_COLOUR = "#d95f02";
constexpr const char* TEXT_COLOUR = "#1a1a1a";
constexpr const char* QUIET_COLOUR = "#5a5a5a";
constexpr const char* FONT = "DejaVu Sans, Verdana, Arial, sans-serif";

// Round ticks: a step of 1, 2, 2.5 or 5 times a power of ten, so that the
// axis gets about TARGET_TICKS of them.
struct Axis {
  // low and high are in seconds. AxisFor always makes high greater than low, which X relies on to
  // avoid dividing by zero.
  double low = 0;
  double high = 1;
  double step = 1;
  // Stays at milliseconds until the axis reaches 1 s.
  double unit = 1e-3;  // seconds per unit shown
  const char* unit_name = "ms";
  int decimals = 0;

  // A linear map. With low 0 and high 0.012, 0.006 s lands at 190 + 0.5 * 530 = 455.
  double X(double seconds) const {
    return PLOT_LEFT + (seconds - low) / (high - low) * (PLOT_RIGHT - PLOT_LEFT);
  }
};

// Zero is always inside the range, so every bar can start at the zero line.
Axis AxisFor(double least, double most) {
  Axis axis;
  least = std::min(least, 0.0);
  most = std::max(most, 0.0);
  // The negated test also catches NaN.
  if (!(most - least > 0)) most = least + 1e-3;  // nothing measured: an axis of 1 ms
  // Example: least 0 and most 0.0137 give rough 0.00228 and power 0.001. Candidates 1 and 2 fall
  // short, so 2.5 wins and the step is 0.0025. high is then ceil(5.48) * 0.0025 = 0.015, and the
  // labels read 0.0, 2.5, 5.0 and so on.
  const double rough = (most - least) / TARGET_TICKS;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double mantissa = 10;
  for (const double candidate : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    // The 0.999 tolerance keeps a rough step that already equals a candidate from being pushed up
    // to the next candidate by rounding.
    if (candidate * power >= rough * 0.999) {
      mantissa = candidate;
      break;
    }
  }
  axis.step = mantissa * power;
  // Below zero only whiskers reach, by a little: the axis ends just past
  // them rather than at a whole step.
  axis.low = least < 0 ? least - 0.02 * (most - least) : 0;
  // Subtracting 1e-9 keeps a maximum that is already a whole number of steps from gaining one more
  // step through rounding.
  axis.high = std::ceil(most / axis.step - 1e-9) * axis.step;
  if (axis.high >= 1) {
    axis.unit = 1;
    axis.unit_name = "s";
  }
  const double step_in_unit = axis.step / axis.unit;
  // A step of 0.02 in the shown unit gives floor(log10) = -2, so 2 decimals; a step of 5 gives 0.
  axis.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step_in_unit) + 1e-9)));
  // 2.5 times a power of ten needs one digit more than the power gives: a step of 0.25 would
  // otherwise get 1 decimal and print 0.3.
  if (mantissa == 2.5) ++axis.decimals;
  return axis;
}

std::string Px(double x) { return Fixed(x, 1); }

// About three significant figures: 123.4 gets 0 decimals, 12.34 gets 1, 1.234 gets 2, 0.1234 gets
// 3.
std::string ThreeFigures(double value) {
  const double magnitude = std::fabs(value);
  const int decimals = magnitude >= 100 ? 0 : magnitude >= 10 ? 1 : magnitude >= 1 ? 2 : 3;
  // A net time a hair below zero shows as 0, not as -0.000.
  const bool rounds_to_zero = magnitude < 0.5 * std::pow(10.0, -decimals);
  return Fixed(rounds_to_zero ? 0.0 : value, decimals);
}

}  // namespace

std::string SvgChart(const RunReport& run) {
  const RunContext& context = run.context;
  // Both start at 0, so the fitted axis always includes zero even when every time is positive.
  double least = 0;
  double most = 0;
  for (const EntryStatistics& s : run.statistics) {
    least = std::min({least, s.net_s, s.net_min_s, s.net_cpu_s});
    most = std::max({most, s.net_s, s.net_max_s, s.net_cpu_s});
  }
  const Axis axis = AxisFor(least, most);
  const int rows = static_cast<int>(run.entries.size());
  // axis_y sits 4 px below the last row. The extra 100 px hold the tick labels and the footer
  // lines at +20, +40, +60 and +80.
  const int axis_y = FIRST_ROW_TOP + rows * ROW_HEIGHT + 4;
  const int height = axis_y + 100;

  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(WIDTH) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(WIDTH) +
         " " + std::to_string(height) + "\" font-family=\"" + FONT + "\" data-unit=\"" +
         axis.unit_name + "\">\n";
  svg += "<title>sortbench: the time of each sort alone</title>\n";
  svg += "<rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"20\" y=\"28\" font-size=\"17\" font-weight=\"bold\" fill=\"" +
         std::string(TEXT_COLOUR) + "\">The time of each sort alone, the median of " +
         std::to_string(context.runs) + (context.runs == 1 ? " run" : " runs") + "</text>\n";

  // The legend: what a bar, a whisker and a mark stand for.
  const int legend_y = 50;
  svg += "<g font-size=\"12\" fill=\"" + std::string(QUIET_COLOUR) + "\">\n";
  svg += "<rect x=\"20\" y=\"" + std::to_string(legend_y - 9) + "\" width=\"22\" height=\"10\" fill=\"" +
         BAR_COLOUR + "\"/>\n";
  svg += "<text x=\"48\" y=\"" + std::to_string(legend_y) + "\">median, sort alone</text>\n";
  svg += "<line x1=\"170\" x2=\"200\" y1=\"" + std::to_string(legend_y - 4) + "\" y2=\"" +
         std::to_string(legend_y - 4) + "\" stroke=\"" + WHISKER_COLOUR + "\" stroke-width=\"1.5\"/>\n";
  svg += "<text x=\"206\" y=\"" + std::to_string(legend_y) + "\">fastest to slowest run</text>\n";
  svg += "<path d=\"M 352 " + std::to_string(legend_y - 9) + " l 10 0 l -5 8 z\" fill=\"" +
         CPU_COLOUR + "\"/>\n";
  svg += "<text x=\"368\" y=\"" + std::to_string(legend_y) +
         "\">median CPU time of the program's thread</text>\n";
  svg += "</g>\n";

  // Grid lines and ticks first, so that the bars stand over them.
  svg += "<g font-size=\"12\" fill=\"" + std::string(QUIET_COLOUR) + "\" text-anchor=\"middle\">\n";
  // The smallest multiple of the step at or above low. With low at -0.0003 and step 0.0025,
  // ceil(-0.12) gives tick 0, so a small negative margin gets no tick of its own.
  const long first_tick = std::lround(std::ceil(axis.low / axis.step - 1e-9));
  // high is a whole number of steps, and lround keeps floating error from losing the last tick.
  const long last_tick = std::lround(axis.high / axis.step);
  for (long t = first_tick; t <= last_tick; ++t) {
    const double value = static_cast<double>(t) * axis.step;
    const double x = axis.X(value);
    // The zero line is drawn darker and labelled exactly 0, never -0.
    const bool zero = std::fabs(value) < axis.step * 1e-6;
    svg += "<line class=\"tick\" data-value-s=\"" + RoundTrip(zero ? 0.0 : value) + "\" x1=\"" +
           Px(x) + "\" x2=\"" + Px(x) + "\" y1=\"" + std::to_string(FIRST_ROW_TOP - 6) +
           "\" y2=\"" + std::to_string(axis_y + 5) + "\" stroke=\"" +
           (zero ? "#808080" : "#d8d8d8") + "\" stroke-width=\"1\"/>\n";
    svg += "<text x=\"" + Px(x) + "\" y=\"" + std::to_string(axis_y + 20) + "\">" +
           Fixed(zero ? 0.0 : value / axis.unit, axis.decimals) + "</text>\n";
  }
  svg += "</g>\n";
  svg += "<line x1=\"" + std::to_string(PLOT_LEFT) + "\" x2=\"" + std::to_string(PLOT_RIGHT) +
         "\" y1=\"" + std::to_string(axis_y) + "\" y2=\"" + std::to_string(axis_y) +
         "\" stroke=\"#808080\" stroke-width=\"1\"/>\n";

  bool any_groups = false;
  for (int row = 0; row < rows; ++row) {
    const EntryTimes& entry = run.entries[static_cast<std::size_t>(row)];
    const EntryStatistics& s = run.statistics[static_cast<std::size_t>(row)];
    // Row 2, for example: 70 + 52 + 6 = 128 for the top, and 135 for the middle.
    const int top = FIRST_ROW_TOP + row * ROW_HEIGHT + (ROW_HEIGHT - BAR_HEIGHT) / 2;
    const int middle = top + BAR_HEIGHT / 2;
    const std::string label = entry.label + (entry.baseline ? " (baseline)" : "");
    svg += "<text x=\"" + std::to_string(PLOT_LEFT - 10) + "\" y=\"" + std::to_string(middle + 5) +
           "\" font-size=\"14\" text-anchor=\"end\" fill=\"" + TEXT_COLOUR + "\">" +
           XmlEscaped(label) + "</text>\n";
    // Whole pixels, so that the bar's ends are sharp in every renderer.
    const long zero_x = std::lround(axis.X(0));
    const long end_x = std::lround(axis.X(s.net_s));
    // The bar spans zero to the net median either way: x is the smaller end and the width is the
    // absolute difference, so a negative net time draws leftward from zero.
    svg += "<rect class=\"bar\" data-entry=\"" + std::to_string(entry.number) + "\" data-net-s=\"" +
           RoundTrip(s.net_s) + "\" x=\"" + std::to_string(std::min(zero_x, end_x)) + "\" y=\"" +
           std::to_string(top) + "\" width=\"" + std::to_string(std::labs(end_x - zero_x)) +
           "\" height=\"" + std::to_string(BAR_HEIGHT) + "\" fill=\"" + BAR_COLOUR +
           "\" shape-rendering=\"crispEdges\"/>\n";
    // The whisker spans the net minimum to the net maximum, with short end caps 8 px tall.
    const double low_x = axis.X(s.net_min_s);
    const double high_x = axis.X(s.net_max_s);
    svg += "<g class=\"whisker\" stroke=\"" + std::string(WHISKER_COLOUR) +
           "\" stroke-width=\"1.5\">";
    svg += "<line x1=\"" + Px(low_x) + "\" x2=\"" + Px(high_x) + "\" y1=\"" +
           std::to_string(middle) + "\" y2=\"" + std::to_string(middle) + "\"/>";
    for (const double x : {low_x, high_x}) {
      svg += "<line x1=\"" + Px(x) + "\" x2=\"" + Px(x) + "\" y1=\"" + std::to_string(middle - 4) +
             "\" y2=\"" + std::to_string(middle + 4) + "\"/>";
    }
    svg += "</g>\n";
    // The CPU time's mark stands on the bar, pointing down at its value.
    svg += "<path class=\"cpu\" data-net-cpu-s=\"" + RoundTrip(s.net_cpu_s) + "\" d=\"M " +
           Px(axis.X(s.net_cpu_s) - 5) + " " + std::to_string(top - 8) + " l 10 0 l -5 8 z\" fill=\"" +
           CPU_COLOUR + "\"/>\n";
    // The baseline gets no value text. A group count is appended after a comma, or stands alone
    // for the baseline.
    std::string value = entry.baseline ? "" : ThreeFigures(s.net_s / axis.unit) + " " + axis.unit_name;
    if (s.groups > 1) {
      value += (value.empty() ? "" : ", ") + std::to_string(s.groups) + " separate groups";
      any_groups = true;
    }
    if (!value.empty()) {
      // The text starts 8 px right of whichever lies furthest right: the whisker's end, the bar's
      // end or the zero line. A negative bar ends left of zero.
      svg += "<text x=\"" + Px(std::max({high_x, static_cast<double>(end_x), axis.X(0)}) + 8) +
             "\" y=\"" + std::to_string(middle + 4) + "\" font-size=\"12\" fill=\"" +
             QUIET_COLOUR + "\">" + XmlEscaped(value) + "</text>\n";
    }
  }

  // The last entry marked baseline gives the label; with none marked, a descriptive phrase is used
  // instead.
  std::string baseline = "the entry without a sort";
  for (const EntryTimes& entry : run.entries) {
    if (entry.baseline) baseline = entry.label;
  }
  const int centre = (PLOT_LEFT + PLOT_RIGHT) / 2;
  svg += "<g font-size=\"12\" fill=\"" + std::string(TEXT_COLOUR) + "\" text-anchor=\"middle\">\n";
  svg += "<text x=\"" + std::to_string(centre) + "\" y=\"" + std::to_string(axis_y + 40) + "\">" +
         "time in " + axis.unit_name + " of " + std::to_string(context.repeat_count) +
         " sorts of " + std::to_string(context.element_count) + " elements" +
         XmlEscaped(InputNote(context)) + ", less " +
         XmlEscaped(baseline) + "'s (the shuffles alone)</text>\n";
  // The machine line: the CPU model or a placeholder, the core count, and the 1-minute load
  // average when it was read.
  std::string machine = context.system.cpu_model.empty() ? "an unknown CPU" : context.system.cpu_model;
  machine += ", " + std::to_string(context.system.cores) +
             (context.system.cores == 1 ? " core" : " cores");
  if (context.system.load) machine += ", load " + Fixed((*context.system.load)[0], 2);
  svg += "<text x=\"" + std::to_string(centre) + "\" y=\"" + std::to_string(axis_y + 60) +
         "\" fill=\"" + QUIET_COLOUR + "\">" + XmlEscaped(machine) + " · " + XmlEscaped(context.date) +
         " · N = " + std::to_string(context.runs) + " · sortbench " + XmlEscaped(context.version) +
         "</text>\n";
  // The explanation line is added only when some row showed separate groups.
  if (any_groups) {
    svg += "<text x=\"" + std::to_string(centre) + "\" y=\"" + std::to_string(axis_y + 80) +
           "\" fill=\"" + QUIET_COLOUR +
           "\">separate groups: the runs fell into bands apart, and the median into one of them"
           "</text>\n";
  }
  svg += "</g>\n</svg>\n";
  return svg;
}

}  // namespace report
