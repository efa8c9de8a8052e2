// --growth's options: what is taken, what is sorted, and what is refused with which words.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/growth_options.hpp"
#include "driver/options.hpp"

namespace sortbench {
namespace {

// Splits on whitespace with no quoting, so "--sizes=" stays one word and its empty value reaches
// the parser.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(GrowthOptions, Defaults) {
  const ParsedOptions parsed = ParseOptions(Words("--growth"));
  ASSERT_EQ(parsed.error, "");
  EXPECT_TRUE(parsed.options.growth);
  // --growth alone leaves sizes unset, and DefaultGrowthSizes supplies the list: 16 doubled twelve
  // times, 13 sizes up to 65536.
  EXPECT_FALSE(parsed.options.sizes);
  const std::vector<std::int32_t> sizes = DefaultGrowthSizes();
  EXPECT_EQ(sizes.front(), 16);
  EXPECT_EQ(sizes.back(), 65536);
  EXPECT_EQ(sizes.size(), 13u);
  // Without --growth nothing is new.
  EXPECT_FALSE(ParseOptions(Words("-g")).options.growth);
}

TEST(GrowthOptions, SizesInAnyOrderAreMeasuredAscending) {
  // Takes both "--sizes=LIST" and "--budget VALUE" forms. The sizes come back sorted ascending
  // whatever order they were given in.
  const ParsedOptions parsed = ParseOptions(Words("--growth --sizes=1048576,2,1000 --budget 0.5"));
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(*parsed.options.sizes, (std::vector<std::int32_t>{2, 1000, 1048576}));
  EXPECT_EQ(*parsed.options.budget_s, 0.5);
  EXPECT_EQ(ParseOptions(Words("--growth --input pipe-organ")).options.input, Input::PIPE_ORGAN);
}

// A command line and the exact error its parsing must give.
struct Refused {
  const char* args;
  const char* message;
};

class GrowthOptionRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(GrowthOptionRefused, WithItsMessage) {
  // The message is compared whole, so any change of wording fails the case. The args are printed
  // to name the failing one.
  EXPECT_EQ(ParseOptions(Words(GetParam().args)).error, GetParam().message) << GetParam().args;
}

// A list item that parses as a number but lies outside 2 to 1048576 is named alone. Anything that
// is not a plain unsigned decimal quotes the whole argument: 99999999999, which overflows 32 bits,
// and also words, empty items, a trailing comma or a sign. The budget refuses 0, the exponent form
// 1e3 (even though 1000 is within 3600), nan and 3601. The last cases refuse options given without
// --growth, options that conflict with it, and a chart file not ending in .svg.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrowthOptionRefused,
    ::testing::Values(
        Refused{"--growth --sizes 0", "--sizes: 0 is outside 2 to 1048576"},
        Refused{"--growth --sizes 16,1", "--sizes: 1 is outside 2 to 1048576"},
        Refused{"--growth --sizes 2000000", "--sizes: 2000000 is outside 2 to 1048576"},
        Refused{"--growth --sizes 1048577", "--sizes: 1048577 is outside 2 to 1048576"},
        Refused{"--growth --sizes 99999999999",
                "--sizes takes sizes from 2 to 1048576 separated by commas, not \"99999999999\""},
        Refused{"--growth --sizes ten",
                "--sizes takes sizes from 2 to 1048576 separated by commas, not \"ten\""},
        Refused{"--growth --sizes 16,,32",
                "--sizes takes sizes from 2 to 1048576 separated by commas, not \"16,,32\""},
        Refused{"--growth --sizes 16,32,",
                "--sizes takes sizes from 2 to 1048576 separated by commas, not \"16,32,\""},
        Refused{"--growth --sizes -16",
                "--sizes takes sizes from 2 to 1048576 separated by commas, not \"-16\""},
        Refused{"--growth --sizes", "--sizes needs a LIST of sizes (see --help)"},
        Refused{"--growth --sizes=+16",
                "--sizes takes sizes from 2 to 1048576 separated by commas, not \"+16\""},
        Refused{"--growth --sizes=",
                "--sizes takes sizes from 2 to 1048576 separated by commas, not \"\""},
        Refused{"--growth --sizes 64,16,64", "--sizes names 64 twice"},
        Refused{"--growth --budget 0", "--budget takes seconds above 0 and at most 3600, not \"0\""},
        Refused{"--growth --budget 1e3",
                "--budget takes seconds above 0 and at most 3600, not \"1e3\""},
        Refused{"--growth --budget nan",
                "--budget takes seconds above 0 and at most 3600, not \"nan\""},
        Refused{"--growth --budget 3601",
                "--budget takes seconds above 0 and at most 3600, not \"3601\""},
        Refused{"--growth --input sorted",
                "--input takes one of random, ascending, descending, pipe-organ, push-front, "
                "push-middle, all-equal, few-unique, nearly-sorted (see --input help), not "
                "\"sorted\""},
        Refused{"--sizes 16", "--sizes goes with --growth"},
        Refused{"-g --budget 1", "--budget goes with --growth"},
        Refused{"--growth --runs 3", "--runs does not go with --growth, which picks its own blocks"},
        Refused{"--growth --export-markdown t.md", "--export-markdown does not go with --growth"},
        Refused{"--growth --chart t.png",
                "--chart writes an SVG picture: its FILE must end in .svg, not \"t.png\""}));

}  // namespace
}  // namespace sortbench
