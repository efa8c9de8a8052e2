// The plotting decision for first arguments that no user types on purpose:
// very long ones, bytes that are not UTF-8, and bytes above ASCII that a
// locale's lower-casing would change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/benchmark.hpp"

namespace sortbench {
namespace {

struct ArgumentCase {
  const char* name;
  std::vector<std::string> args;
  std::int32_t show_plots;
};

TEST(OddFirstArguments, OnlyMinusGInEitherCaseTurnsPlotsOff) {
  const std::string mebibyte(std::size_t{1} << 20, 'g');
  const ArgumentCase cases[] = {
      {"1 MiB of g", {mebibyte}, 1},
      {"-g then 1 MiB", {"-g" + mebibyte}, 1},
      {"1 MiB then -g", {mebibyte + "-g"}, 1},
      {"1 MiB second", {"-G", mebibyte}, 0},
      {"a lone continuation byte", {"\x80"}, 1},
      {"an overlong slash", {"\xC0\xAF"}, 1},
      {"-g and a stray byte", {"-g\xFF"}, 1},
      {"a stray byte and -g", {"\xFE-g"}, 1},
      // In Latin-1, 0xC7 is the capital of 0xE7; neither is a letter here.
      {"-\\xC7", {"-\xC7"}, 1},
      {"fullwidth -g", {"\xEF\xBC\x8D\xEF\xBD\x87"}, 1},
  };
  for (const ArgumentCase& c : cases) {
    EXPECT_EQ(ShowPlotsFor(c.args), c.show_plots) << c.name;
  }
}

}  // namespace
}  // namespace sortbench
