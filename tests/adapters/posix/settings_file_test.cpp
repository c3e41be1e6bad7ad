// The settings file read without the toolkit: the language tarselctl picks, from the file the
// window's settings store writes.
#include "posix/settings_file.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "config/temp_folder.h"
#include "skin/language.h"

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

}  // namespace
}  // namespace tarsel
