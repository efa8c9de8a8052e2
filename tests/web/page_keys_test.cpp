// What the page's keys mean under the controls: the window's keys, by the
// browser's names for them.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/web/page_keys.hpp"

namespace platform {
namespace {

TEST(PageControlKey, TheWindowsKeysByTheirBrowserNames) {
  struct Key {
    std::string_view key;
    std::string_view code;
    ControlKey meaning;
  };
  const Key keys[] = {
      {" ", "Space", ControlKey::PAUSE},
      {"ArrowRight", "ArrowRight", ControlKey::STEP},
      {".", "Period", ControlKey::STEP},
      {".", "NumpadDecimal", ControlKey::STEP},
      {",", "NumpadDecimal", ControlKey::STEP},  // the keypad's point on some layouts
      {"+", "Equal", ControlKey::FASTER},
      {"+", "NumpadAdd", ControlKey::FASTER},
      {"=", "Equal", ControlKey::FASTER},
      {"-", "Minus", ControlKey::SLOWER},
      {"-", "NumpadSubtract", ControlKey::SLOWER},
      {"n", "KeyN", ControlKey::SKIP_ENTRY},
      {"N", "KeyN", ControlKey::SKIP_ENTRY},
      {"Escape", "Escape", ControlKey::QUIT},
      {"q", "KeyQ", ControlKey::QUIT},
      {"Q", "KeyQ", ControlKey::QUIT},
      // No control's: the program's key.
      {"a", "KeyA", ControlKey::OTHER},
      {",", "Comma", ControlKey::OTHER},
      {"Delete", "NumpadDecimal", ControlKey::OTHER},  // the keypad's point without NumLock
      {"ArrowLeft", "ArrowLeft", ControlKey::OTHER},
      {"Enter", "Enter", ControlKey::OTHER},
      {"\xc3\xa9", "KeyE", ControlKey::OTHER},  // é, two bytes
      {"", "", ControlKey::OTHER},
  };
  for (const Key& k : keys) {
    EXPECT_EQ(PageControlKey(k.key, k.code), k.meaning) << '"' << k.key << "\" " << k.code;
  }
}

}  // namespace
}  // namespace platform
