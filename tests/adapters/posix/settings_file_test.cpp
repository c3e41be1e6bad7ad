// The settings file read without the toolkit: the language tarselctl picks, from the file the
// window's settings store writes.
#include "posix/settings_file.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "config/language.h"
#include "config/settings_text.h"
#include "profiles/follow_focus_settings.h"
#include "support/temp_folder.h"

namespace tarsel {
namespace {

TEST(SettingsFile, PicksTheLanguageAsTheWindowDoes) {
  const struct {
    const char* contents;  // nullptr: no file
    Language expected;
  } cases[] = {
      {"[General]\nLanguage=chinese\n", Language::Chinese},  // as the settings store writes it
      {"Language = chinese\r\n", Language::Chinese},         // by hand, no group
      {"[General]\nLanguage=\"chinese\"\n", Language::Chinese},
      {"[General]\nLanguage=Chinese\n", Language::English},  // exact, as in the window
      {"[Other]\nLanguage=chinese\n[General]\nTheme=dark\n", Language::English},
      {"[General]\nLanguage=english\n", Language::English},
      {"", Language::English},
      {nullptr, Language::English},
  };
  for (const auto& c : cases) {
    testing::TempFolder folder;
    const std::filesystem::path file = folder.path() / "Brenmor.conf";
    if (c.contents) std::ofstream(file) << c.contents;
    EXPECT_EQ(ReadLanguage(SettingsFile(file)), c.expected)
        << (c.contents ? c.contents : "(no file)");
  }
}

TEST(SettingsFile, ReadsTheFollowFocusSettingsTarselctlWrites) {
  const struct {
    const char* contents;
    std::string follow;    // written when not empty
    std::string fallback;  // written when not empty
    FollowFocusSettings expected;
  } cases[] = {
      {nullptr, "", "", {false, u""}},
      {"[General]\nLanguage=chinese\n", "true", "Game, two", {true, u"Game, two"}},
      {"[General]\nFollowFocus=true\n", "false", "@work", {false, u"@work"}},
      {"[General]\nFollowFocus=yes\n", "", "游戏 ", {false, u"游戏 "}},  // only "true" is on
  };
  for (const auto& c : cases) {
    testing::TempFolder folder;
    const std::filesystem::path file = folder.path() / "Brenmor.conf";
    std::string text = c.contents ? c.contents : "";
    if (!c.follow.empty()) text = WithGeneralSetting(text, kFollowFocusKey, c.follow);
    if (!c.fallback.empty()) {
      text = WithGeneralSetting(text, kFocusFallbackProfileKey, EncodeSettingValue(c.fallback));
    }
    if (c.contents || !text.empty()) std::ofstream(file) << text;
    EXPECT_EQ(ReadFollowFocusSettings(SettingsFile(file)), c.expected) << text;
    if (c.contents && std::string(c.contents).find("Language") != std::string::npos) {
      EXPECT_EQ(ReadLanguage(SettingsFile(file)), Language::Chinese);
    }
  }
}

}  // namespace
}  // namespace tarsel
