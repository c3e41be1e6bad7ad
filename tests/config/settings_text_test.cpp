// The settings file's text: values as the window's settings store writes and reads them, and one
// key changed without disturbing the rest.
#include "config/settings_text.h"

#include <gtest/gtest.h>

namespace tarsel {
namespace {

TEST(SettingsText, ValuesReadBackAsTheyWereWhateverTheyHold) {
  const struct {
    std::string value;
    std::string stored;
  } cases[] = {
      {"true", "true"},
      {"Game 2", "Game 2"},
      {"游戏", "游戏"},
      {"", ""},
      {"a,b", "\"a,b\""},  // unquoted, the store would read a list
      {"x;y=z", "\"x;y=z\""},
      {" padded ", "\" padded \""},
      {"say \"hi\" \\ there", "say \\\"hi\\\" \\\\ there"},
      {"line\nbreak", "line\\nbreak"},
      {"@Variant(x)", "@@Variant(x)"},  // not taken for a typed value
      {std::string("bell\x07"
                   "1",
                   6),
       "bell\\x00071"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeSettingValue(c.value), c.stored) << c.value;
    EXPECT_EQ(DecodeSettingValue(c.stored), c.value) << c.stored;
  }
  // Written by the store itself: UTF-16 escapes and whole-value quotes.
  EXPECT_EQ(DecodeSettingValue(" \"\\x6e2f\\x53e3\" "), "港口");
  // A character beyond 16 bits is escaped as its surrogate pair.
  EXPECT_EQ(DecodeSettingValue("Game \\xd83c\\xdfae"), "Game \xF0\x9F\x8E\xAE");
}

TEST(SettingsText, OneKeyChangesAndEveryOtherLineStays) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"", "[General]\nFollowFocus=true\n"},
      {"[General]\nLanguage=chinese\n", "[General]\nLanguage=chinese\nFollowFocus=true\n"},
      {"[General]\nFollowFocus=false\nLanguage=chinese\n",
       "[General]\nFollowFocus=true\nLanguage=chinese\n"},
      {"[General]\nLanguage=chinese\n\n[Window]\nFollowFocus=no\n",
       "[General]\nLanguage=chinese\nFollowFocus=true\n\n[Window]\nFollowFocus=no\n"},
      {"[Window]\nx=1\n", "[General]\nFollowFocus=true\n\n[Window]\nx=1\n"},
      {"Language=chinese", "Language=chinese\nFollowFocus=true\n"},  // no group, no last line end
      {"; mine\n[Window]\nx=1\n[General]\nLanguage=chinese\n",
       "; mine\n[Window]\nx=1\n[General]\nLanguage=chinese\nFollowFocus=true\n"},
      {"[General]\n FollowFocus = false \r\n", "[General]\nFollowFocus=true\n"},
      {"[General]\nFollowFocus=false\n[Window]\nx=1\n[General]\nFollowFocus=false\n",
       "[General]\nFollowFocus=true\n[Window]\nx=1\n[General]\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithGeneralSetting(c.text, "FollowFocus", "true"), c.expected) << c.text;
  }
}

TEST(SettingsText, ReadsAKeyOfTheGeneralGroupOnly) {
  const struct {
    std::string text;
    std::optional<std::string> value;
  } cases[] = {
      {"", std::nullopt},
      {"[General]\nFollowFocus=true\n", "true"},
      {"FollowFocus = \"a, b\"\r\n", "a, b"},
      {"[Window]\nFollowFocus=true\n", std::nullopt},
      {"[General]\nFollowFocus=false\n[Window]\nFollowFocus=true\n[General]\nFollowFocus=x\n", "x"},
      {"[General]\nFollowFocusProfile=true\n", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadGeneralSetting(c.text, "FollowFocus"), c.value) << c.text;
}

}  // namespace
}  // namespace tarsel
