#pragma once
// Outputs that would overwrite each other or the file read for --compare,
// found on the file system rather than by their names: "a.json",
// "./a.json", "sub/../a.json", a link and a hard link are all one file.
#include <string>

#include "driver/options.hpp"

namespace sortbench {

// The one line that tells the first such clash, or empty when there is none.
std::string OutputsClash(const Options& options);

}  // namespace sortbench
