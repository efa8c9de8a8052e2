/*
 * Checks each non-empty export and chart path against the --compare file and then against every
 * later output, with platform::SameFile deciding whether two paths are one file, and stops at the
 * first clash found.
 */
#include "driver/output_checks.hpp"

#include <iterator>

#include "platform/os/output_path.hpp"

namespace sortbench {
namespace {

// path refers to the Options field itself, so these must not outlive the options they were built
// from.
struct NamedPath {
  const char* option;
  const std::string& path;
};

std::string Named(const NamedPath& output) {
  return std::string(output.option) + " \"" + output.path + "\"";
}

}  // namespace

std::string OutputsClash(const Options& options) {
  const NamedPath outputs[] = {{"--export-json", options.export_json},
                               {"--export-csv", options.export_csv},
                               {"--export-markdown", options.export_markdown},
                               {"--chart", options.chart}};
  // Each pair is tried once, in the array's order: with JSON and CSV on one file, the message
  // names --export-json first.
  for (std::size_t i = 0; i < std::size(outputs); ++i) {
    if (outputs[i].path.empty()) continue;
    if (!options.compare.empty() && platform::SameFile(outputs[i].path, options.compare)) {
      return Named(outputs[i]) + " would replace the file that --compare reads, \"" +
             options.compare + "\"";
    }
    for (std::size_t j = i + 1; j < std::size(outputs); ++j) {
      if (!outputs[j].path.empty() && platform::SameFile(outputs[i].path, outputs[j].path)) {
        return "two outputs would both go to one file: " + Named(outputs[i]) + " and " +
               Named(outputs[j]);
      }
    }
  }
  return {};
}

}  // namespace sortbench
