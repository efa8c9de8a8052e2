#pragma once
// Rows of cells laid out in aligned columns for a terminal.
#include <string>
#include <vector>

namespace report {

struct TextTable {
  std::vector<std::string> header;
  std::vector<bool> left_aligned;  // per column; the rest are right-aligned
  std::vector<std::vector<std::string>> rows;

  // Two spaces between columns, no trailing spaces, a newline after each row.
  std::string Render() const;
};

}  // namespace report
