#pragma once
// What marks a file as sortbench's JSON export, written and read alike.
namespace report {

inline constexpr const char* JSON_FORMAT_NAME = "sortbench-times";
inline constexpr int JSON_FORMAT_VERSION = 1;

}  // namespace report
