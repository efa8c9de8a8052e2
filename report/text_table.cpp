/*
 * Pads each cell to its column's widest cell, measured in bytes, so multibyte characters can
 * misalign columns.
 */
#include "report/text_table.hpp"

#include <algorithm>

namespace report {

std::string TextTable::Render() const {
  std::vector<std::size_t> widths(header.size(), 0);
  // The header's length sets the column count: extra cells in a row are ignored, and missing ones
  // render empty.
  auto measure = [&](const std::vector<std::string>& row) {
    for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c) {
      widths[c] = std::max(widths[c], row[c].size());
    }
  };
  measure(header);
  for (const auto& row : rows) measure(row);

  auto render = [&](const std::vector<std::string>& row) {
    std::string line;
    for (std::size_t c = 0; c < widths.size(); ++c) {
      const std::string cell = c < row.size() ? row[c] : std::string();
      const std::string padding(widths[c] - cell.size(), ' ');
      if (c > 0) line += "  ";
      const bool left = c < left_aligned.size() && left_aligned[c];
      line += left ? cell + padding : padding + cell;
    }
    // Trailing blanks are cut, so a left-aligned last column or empty cells leave no padding
    // behind.
    line.erase(line.find_last_not_of(' ') + 1);
    return line + "\n";
  };
  std::string text = render(header);
  for (const auto& row : rows) text += render(row);
  return text;
}

}  // namespace report
