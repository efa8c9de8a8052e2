// What the keys and the command line choose: --speed and --entries as both
// programs read them, sortbench's options around them, and the terminal's
// bytes read as keys.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "driver/options.hpp"
#include "driver/run_choices.hpp"
#include "platform/key_bytes.hpp"

namespace sortbench {
namespace {

using platform::ControlKey;

// Accepted forms are digits with at most one point, optionally starting with the point. A point
// must have a digit after it, four decimals pass and five fail, and the value must lie from 0.1 to
// 10.
TEST(ParseSpeed, AcceptsPlainDecimalsFromATenthToTen) {
  const std::pair<const char*, double> good[] = {
      {"1", 1}, {"0.1", 0.1}, {"10", 10}, {"10.0", 10}, {".5", 0.5}, {"2.25", 2.25}, {"0.1000", 0.1}};
  // The optionals are compared as exact doubles, so "10", "10.0" and "0.1000" must each give
  // exactly the same value.
  for (const auto& [text, value] : good) {
    std::string error;
    EXPECT_EQ(ParseSpeed(text, error), std::optional<double>(value)) << text << ": " << error;
  }
  const std::pair<const char*, const char*> bad[] = {
      {"0.09", "out of range"}, {"10.01", "out of range"}, {"0", "out of range"},
      {"1e1", "takes a factor"}, {"-2", "takes a factor"}, {"+2", "takes a factor"},
      {"2.", "takes a factor"}, {"", "takes a factor"}, {".", "takes a factor"},
      {"1.2.3", "takes a factor"}, {" 2", "takes a factor"}, {"0.12345", "takes a factor"},
      {"nan", "takes a factor"}, {"0x2", "takes a factor"}};
  // A well-formed value outside the range fails with "out of range", and anything else fails with
  // "takes a factor". Both messages begin with the option's name.
  for (const auto& [text, message] : bad) {
    std::string error;
    EXPECT_FALSE(ParseSpeed(text, error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << text << ": " << error;
    EXPECT_TRUE(error.starts_with("--speed ")) << error;
  }
}

TEST(ParseEntryRange, TakesOneEntryOrARangeOfThem) {
  std::string error;
  // A single number n stands for the range n-n.
  const std::optional<EntryRange> one = ParseEntryRange("6", error);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->first, 6);
  EXPECT_EQ(one->last, 6);
  const std::optional<EntryRange> all = ParseEntryRange("1-13", error);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->last, 13);
  // A reversed range counts as out of range rather than as a malformed argument, and it names the
  // bounds 1 and 13.
  EXPECT_FALSE(ParseEntryRange("5-3", error));
  EXPECT_EQ(error, "--entries 5-3 is out of range: it needs 1 <= A <= B <= 13");
  for (const char* text : {"0-2", "1-14", "0"}) {
    EXPECT_FALSE(ParseEntryRange(text, error)) << text;
    EXPECT_NE(error.find("out of range"), std::string::npos) << text;
  }
  // Spaces, a missing end and a third part are all malformed. The message quotes the text exactly
  // as given.
  for (const char* text : {"", "-", "3-", "-3", "a-b", "3-5-7", "3 - 5"}) {
    EXPECT_FALSE(ParseEntryRange(text, error)) << text;
    EXPECT_EQ(error, "--entries takes A-B, two entry numbers from 1 to 13, not \"" +
                         std::string(text) + "\"");
  }
}

TEST(ParseOptions, TheRunsChoices) {
  // A value is taken both as the next argument and after "=".
  ParsedOptions parsed = ParseOptions({"--controls", "--speed", "0.5", "--entries=4-9"});
  EXPECT_EQ(parsed.error, "");
  EXPECT_TRUE(parsed.options.controls);
  EXPECT_EQ(parsed.options.speed, 0.5);
  EXPECT_EQ(parsed.options.first_entry, 4);
  EXPECT_EQ(parsed.options.last_entry, 9);
  EXPECT_FALSE(parsed.options.late_minus_g);

  EXPECT_EQ(ParseOptions({"--speed"}).error, "--speed needs a value (see --help)");
  // An argument beginning with "--" is not taken as the missing value.
  EXPECT_EQ(ParseOptions({"--speed", "--controls"}).error, "--speed needs a value (see --help)");
  EXPECT_NE(ParseOptions({"--speed=20"}).error.find("out of range"), std::string::npos);
  EXPECT_EQ(ParseOptions({"--controls=yes"}).error, "--controls takes no value (see --help)");
  // Leaving entries out would leave the statistics without their baseline.
  EXPECT_NE(ParseOptions({"--entries", "1-12", "--runs", "3"}).error.find("leaves entries out"),
            std::string::npos);
  // A range that still reaches entry 13 passes together with --runs, even though it leaves entries
  // 1 to 4 out.
  EXPECT_EQ(ParseOptions({"--entries", "5-13", "--runs", "3"}).error, "");
}

TEST(ParseOptions, AMinusGThatIsNotFirstIsNoted) {
  // The flag is set only when exactly -g or -G comes after the first argument.
  EXPECT_TRUE(ParseOptions({"--runs", "3", "-g"}).options.late_minus_g);
  EXPECT_TRUE(ParseOptions({"x", "-G"}).options.late_minus_g);
  // A leading -g already turns the plots off, so a second -g is not noted.
  EXPECT_FALSE(ParseOptions({"-g", "-g"}).options.late_minus_g) << "the plots are off anyway";
  EXPECT_FALSE(ParseOptions({"-g"}).options.late_minus_g);
  EXPECT_FALSE(ParseOptions({"x", "-gx"}).options.late_minus_g);
  // The value of an option, even one named -g, is no argument of its own.
  EXPECT_FALSE(ParseOptions({"--export-csv", "-g"}).options.late_minus_g);
}

struct BytesCase {
  std::string bytes;
  bool timeout_after;  // no byte came for a moment after them
  std::vector<ControlKey> keys;
};

// Feed returns a key once a byte or a sequence is complete. The three forms of one sequence all
// give STEP, other sequences give OTHER, and a lone Escape becomes QUIT only on Timeout.
TEST(KeyBytes, ReadTheTerminalsBytesAsKeys) {
  const BytesCase cases[] = {
      {" ", false, {ControlKey::PAUSE}},
      {".+=-nNqQx", false,
       {ControlKey::STEP, ControlKey::FASTER, ControlKey::FASTER, ControlKey::SLOWER,
        ControlKey::SKIP_ENTRY, ControlKey::SKIP_ENTRY, ControlKey::QUIT, ControlKey::QUIT,
        ControlKey::OTHER}},
      {"\x1b[C", false, {ControlKey::STEP}},
      {"\x1bOC", false, {ControlKey::STEP}},  // Right in the keypad's application mode
      {"\x1b[1;5C", false, {ControlKey::STEP}},
      {"\x1b[D", false, {ControlKey::OTHER}},
      {"\x1b[15~", false, {ControlKey::OTHER}},
      {"\x1b", true, {ControlKey::QUIT}},  // Escape alone
      {"\x1b\x1b", false, {ControlKey::OTHER}},
      {"\x1bx", false, {ControlKey::OTHER}},  // Alt+x
      {"\x1b[", true, {ControlKey::OTHER}},
      {"q", true, {ControlKey::QUIT}},
  };
  for (const BytesCase& c : cases) {
    platform::KeyBytes reader;
    std::vector<ControlKey> keys;
    for (const char byte : c.bytes) {
      // The cast keeps bytes above 0x7f from arriving as negative values.
      if (const auto key = reader.Feed(static_cast<unsigned char>(byte))) keys.push_back(*key);
    }
    // Timeout stands for no byte arriving for a moment. It turns a lone Escape into QUIT and an
    // unfinished "\x1b[" into OTHER, and it returns nothing when no byte is pending.
    if (c.timeout_after) {
      if (const auto key = reader.Timeout()) keys.push_back(*key);
    }
    EXPECT_EQ(keys, c.keys) << testing::PrintToString(c.bytes);
    // No byte is left pending after any case, so every sequence has been taken up whole.
    EXPECT_FALSE(reader.Pending());
  }
}

}  // namespace
}  // namespace sortbench
