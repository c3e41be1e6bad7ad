// The application lists beside the profiles: their text, their edits, which profile a focused
// application belongs to, and how a list follows its profile through copy, rename and delete.
#include "profiles/profile_apps.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "config/keymap_file.h"
#include "profiles/profile_shelf.h"
#include "support/file_bytes.h"
#include "support/patterned_bytes.h"
#include "support/temp_folder.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Opens in binary mode so "\r\n" and invalid UTF-8 reach the file byte for byte, and truncates any
// earlier contents.
void WriteText(const fs::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary) << text;
}

TEST(AppList, ParsesOneApplicationALine) {
  const struct {
    std::string text;
    std::vector<std::string> apps;
    std::vector<std::size_t> unreadable;
  } cases[] = {
      {"", {}, {}},
      {"hl2_linux\n/usr/games/supertux2\n", {"hl2_linux", "/usr/games/supertux2"}, {}},
      {"# games\n\n  steam  \r\n\t#not this\nsteam\n", {"steam"}, {}},  // comments, blanks, once
      {"游戏\nlast line without end", {"游戏", "last line without end"}, {}},
      {"bin/relative\n\xff\xfe\nok\n", {"ok"}, {1, 2}},  // told apart, never guessed at
  };
  for (const auto& c : cases) {
    const AppList list = ParseAppList(c.text);
    EXPECT_EQ(list.apps, c.apps) << c.text;
    EXPECT_EQ(list.unreadableLines, c.unreadable) << c.text;
  }
}

// Surrounding whitespace is trimmed before the checks, so " /opt/game/run " passes and " \t"
// counts as Empty. A bare name and a path starting with "/" pass, but a name with a slash that
// does not start with one is a RelativePath. A leading "#" would be read back as a comment, and a
// line break would split one name into two lines.
TEST(AppList, TypedNamesAreCheckedBeforeTheyReachTheFile) {
  const struct {
    std::string typed;
    AppNameProblem problem;
  } cases[] = {
      {"hl2_linux", AppNameProblem::None},
      {" /opt/game/run ", AppNameProblem::None},
      {"", AppNameProblem::Empty},
      {" \t", AppNameProblem::Empty},
      {"games/run", AppNameProblem::RelativePath},
      {"a\nb", AppNameProblem::LineBreak},
      {"#1", AppNameProblem::Comment},
      {"\xc0\xaf", AppNameProblem::NotUtf8},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckAppName(c.typed), c.problem) << c.typed;
}

// AddApps trims each name and adds it only if it is not already listed, so "steam" is skipped and
// " new " and "new" become one line. Because the text does not end in a newline, one is put before
// the first addition. RemoveApps drops only whole application lines. Comments, blank lines and
// names not asked for stay, and "absent" is ignored.
TEST(AppList, EditsKeepTheUsersOwnLines) {
  const std::string text = "# my games\nsteam\n\n/opt/x/run # not a comment\nlast";
  EXPECT_EQ(AddApps(text, {"steam", " new ", "new"}), text + "\nnew\n");
  EXPECT_EQ(AddApps("", {"a", "b"}), "a\nb\n");
  EXPECT_EQ(RemoveApps(text, {"steam", "last", "absent"}),
            "# my games\n\n/opt/x/run # not a comment\n");
  // A comment that reads like a name is no application and stays.
  EXPECT_EQ(RemoveApps("#steam\nsteam\n", {"#steam"}), "#steam\nsteam\n");
}

TEST(AppList, FilesAreEditedWholeAndRemovedWhenNothingIsLeft) {
  TempFolder temp;
  const fs::path file = temp.path() / "Game.apps";
  AppList list;
  ASSERT_TRUE(ReadAppListFile(file, list).ok());  // a missing list lists nothing
  EXPECT_TRUE(list.apps.empty());

  // Each factory captures its names by value and returns a text-to-text edit. EditAppListFile
  // reads the whole file, applies the edit and writes the result back, or removes the file when no
  // line at all is left, as the next assertions show.
  const auto add = [](std::vector<std::string> apps) {
    return [apps](std::string_view text) { return AddApps(text, apps); };
  };
  const auto remove = [](std::vector<std::string> apps) {
    return [apps](std::string_view text) { return RemoveApps(text, apps); };
  };
  ASSERT_TRUE(EditAppListFile(file, add({"hl2_linux", "/usr/bin/foo"})).ok());
  EXPECT_EQ(testing::ReadText(file), "hl2_linux\n/usr/bin/foo\n");
  ASSERT_TRUE(EditAppListFile(file, remove({"hl2_linux", "/usr/bin/foo"})).ok());
  EXPECT_FALSE(fs::exists(file));
  // Comments keep the file.
  WriteText(file, "# none yet\nfoo\n");
  ASSERT_TRUE(EditAppListFile(file, remove({"foo"})).ok());
  EXPECT_EQ(testing::ReadText(file), "# none yet\n");

  // A list that cannot be read is reported, and nothing is written over it.
  fs::remove(file);
  // A directory at the list's path makes the read fail. The edit returns that failure instead of
  // treating the list as missing and writing a new one.
  fs::create_directory(file);
  EXPECT_FALSE(ReadAppListFile(file, list).ok());
  EXPECT_FALSE(EditAppListFile(file, add({"x"})).ok());
}

// A FocusedApp holds an executable path and class names. A listed path matches only the identical
// executable path. A bare name matches the executable's file name exactly, or else any class name
// ignoring ASCII case. classOnly has no executable, so no path can match it, and an empty listing
// matches nothing.
TEST(AppList, MatchesByExecutableOrElseByClassName) {
  const FocusedApp game{"/home/u/.steam/hl2_linux", {"hl2_linux", "Hl2_linux"}};
  const FocusedApp classOnly{"", {"supertux2", "SuperTux"}};
  const struct {
    std::string listed;
    const FocusedApp* app;
    bool matches;
  } cases[] = {
      {"hl2_linux", &game, true},
      {"/home/u/.steam/hl2_linux", &game, true},
      {"/usr/bin/hl2_linux", &game, false},  // a path names that one file only
      {"HL2_LINUX", &game, false},           // executables are named exactly
      {"hl2", &game, false},
      {"supertux", &classOnly, true},  // class names in any ASCII case
      {"SUPERTUX2", &classOnly, true},
      {"/usr/games/supertux2", &classOnly, false},
      {"", &classOnly, false},
  };
  for (const auto& c : cases) EXPECT_EQ(AppMatches(c.listed, *c.app), c.matches) << c.listed;
}

// The fixture has three profiles in a temporary Configure folder, written with in-range settings
// so the shelf lists them. Rescan is needed because the files are written behind the shelf's back.
// Apps(name) is the path of that profile's application list.
class AppBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(shelf_.Open().ok());
    for (const char* name : {"work", "Game", "Arcade"}) {
      testing::WriteAll(ProfilePath(folder_, Utf16(name)),
                        testing::WithSettingsInRange(std::vector<uint8_t>(sizeof(KeymapFile), 1)));
    }
    shelf_.Rescan();
  }
  // Widens each char to one char16_t, which suits the ASCII names used in these tests.
  static std::u16string Utf16(std::string_view name) {
    return std::u16string(name.begin(), name.end());
  }
  fs::path Apps(std::string_view name) const { return ProfileAppsPath(folder_, Utf16(name)); }

  TempFolder temp_;
  fs::path folder_ = ProfileFolderOf(temp_.path());
  ProfileShelf shelf_{folder_};
};

// hl2_linux is listed by both Game and work. Game comes first in name order, so it gets the
// application, and the conflict records the application, the profile that took it and the one
// ignored. The steam case matches by class name despite the case difference, and xterm, listed
// nowhere, gives nullopt.
TEST_F(AppBindingsTest, TheFirstProfileInNameOrderGetsAnApplicationTwoList) {
  WriteText(Apps("Game"), "steam\nhl2_linux\n");
  WriteText(Apps("work"), "hl2_linux\nemacs\n");
  WriteText(Apps("Arcade"), "/usr/games/mame\n");
  WriteText(Apps("Gone"), "emacs\n");  // no profile: says nothing
  // Only the lists of profiles among the shelf's rows are read, which is why the list for "Gone"
  // changes nothing.
  const AppBindings bindings = ReadAppBindings(folder_, shelf_.Rows());
  const struct {
    FocusedApp app;
    std::optional<std::u16string> profile;
  } cases[] = {
      {{"/usr/bin/hl2_linux", {}}, u"Game"},         {{"/usr/bin/emacs", {}}, u"work"},
      {{"/usr/games/mame", {}}, u"Arcade"},          {{"", {"Steam"}}, u"Game"},
      {{"/usr/bin/xterm", {"XTerm"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bindings.ProfileFor(c.app), c.profile) << c.app.executable;
  }
  ASSERT_EQ(bindings.conflicts.size(), 1u);
  EXPECT_EQ(bindings.conflicts[0].app, "hl2_linux");
  EXPECT_EQ(bindings.conflicts[0].taken, u"Game");
  EXPECT_EQ(bindings.conflicts[0].ignored, u"work");
  EXPECT_TRUE(bindings.unreadable.empty());

  // Replacing work's list with a directory makes it unreadable. It is reported by path, and the
  // other lists still bind.
  fs::remove(Apps("work"));
  fs::create_directory(Apps("work"));
  const AppBindings broken = ReadAppBindings(folder_, shelf_.Rows());
  ASSERT_EQ(broken.unreadable.size(), 1u);
  EXPECT_EQ(broken.unreadable[0].file, Apps("work"));
  EXPECT_EQ(broken.ProfileFor({"/usr/bin/steam", {}}), u"Game");  // the others still count
}

TEST_F(AppBindingsTest, AListFollowsItsProfile) {
  WriteText(Apps("Game"), "# mine\nhl2_linux\n");
  // Find gives an optional row index. Copy takes the optional as it is, and Rename takes the index
  // itself.
  const auto row = [&](std::u16string_view name) { return shelf_.Find(name); };

  ASSERT_TRUE(shelf_.Copy(row(u"Game"), u"Copy of").ok());
  EXPECT_EQ(testing::ReadText(Apps("Copy of Game")), "# mine\nhl2_linux\n");
  ASSERT_TRUE(shelf_.Copy(row(u"work"), u"Copy of").ok());
  EXPECT_FALSE(fs::exists(Apps("Copy of work")));  // nothing to carry, nothing made

  WriteText(Apps("Renamed"), "stray\n");  // left by hand under the new name
  // The renamed profile's list replaces the stray file left under the new name.
  ASSERT_TRUE(shelf_.Rename(*row(u"Game"), u"Renamed").ok());
  EXPECT_FALSE(fs::exists(Apps("Game")));
  EXPECT_EQ(testing::ReadText(Apps("Renamed")), "# mine\nhl2_linux\n");
  WriteText(Apps("Other"), "stray\n");
  ASSERT_TRUE(shelf_.Rename(*row(u"work"), u"Other").ok());
  EXPECT_FALSE(fs::exists(Apps("Other")));  // the renamed profile lists what it listed: nothing

  ASSERT_TRUE(shelf_.Delete(row(u"Renamed"), [] { return true; }).ok());
  EXPECT_FALSE(fs::exists(Apps("Renamed")));
  EXPECT_TRUE(fs::exists(Apps("Copy of Game")));
}

// The profile file and its list must move together. When the list cannot replace the non-empty
// folder, Rename reports FileFailed and the profile keeps its old name with its list untouched.
TEST_F(AppBindingsTest, ARenameWhoseListCannotMoveKeepsTheOldName) {
  // A folder in the list's way under the new name cannot be replaced by the old list.
  WriteText(Apps("Game"), "hl2_linux\n");
  fs::create_directory(Apps("New"));
  WriteText(Apps("New") / "inside", "x");
  const ProfileResult result = shelf_.Rename(*shelf_.Find(u"Game"), u"New");
  EXPECT_EQ(result.outcome, ProfileOutcome::FileFailed);
  EXPECT_TRUE(shelf_.Find(u"Game").has_value());
  EXPECT_FALSE(shelf_.Find(u"New").has_value());
  EXPECT_EQ(testing::ReadText(Apps("Game")), "hl2_linux\n");
}

}  // namespace
}  // namespace tarsel
