#pragma once
// Text put into the forms a user opens elsewhere, escaped for each: a CSV
// field, a Markdown table cell, SVG text. Labels are plain words, but
// whatever stands in them must never break the form it is put in.
#include <string>

namespace report {

// RFC 4180: a field with a comma, a quote or a line break is quoted, its
// quotes doubled.
std::string CsvField(const std::string& text);

// A cell that never ends its row early nor turns into emphasis or code.
std::string MarkdownCell(const std::string& text);

// &, <, > and " as entities, for SVG text and attribute values.
std::string XmlEscaped(const std::string& text);

}  // namespace report
