#pragma once
// What marks a file as sortbench's JSON export, written and read alike.
namespace report {

inline constexpr const char* JSON_FORMAT_NAME = "sortbench-times";
// Version 2 adds the context's input and each entry's counts.
inline constexpr int JSON_FORMAT_VERSION = 2;

}  // namespace report
