// The Configure folder: scanning, names of new and copied profiles, and which names are refused.
#include "profiles/profile_folder.h"

#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::WriteAll;

// Keeps the rows' order, so comparisons also check how ScanProfiles sorts.
std::vector<std::u16string> Names(const std::vector<ProfileEntry>& rows) {
  std::vector<std::u16string> names;
  for (const ProfileEntry& row : rows) names.push_back(row.name);
  return names;
}

// Builds rows with empty paths, for functions that look only at the names.
std::vector<ProfileEntry> Rows(std::initializer_list<std::u16string> names) {
  std::vector<ProfileEntry> rows;
  for (const std::u16string& name : names) rows.push_back({name, {}});
  return rows;
}

// Only regular files ending in ".bin" count, with one ".bin" cut off for the name, so "a.bin.bin"
// shows as "a.bin". ".bin", "notes.txt", "x.BIN.tmp" and the "aa.bin" folder are left out. Names
// sort ignoring case, so "B" comes after "a.bin". Of the eight profiles only the first six,
// "a.bin" to "f", are listed.
TEST(ProfileFolderTest, ScanListsAtMostSixSortedProfilesEachWithItsOwnFile) {
  TempFolder temp;
  const fs::path folder = ProfileFolderOf(temp.path());
  ASSERT_TRUE(EnsureProfileFolder(folder).ok());
  for (const char* name : {"h.bin", "B.bin", "g.bin", "a.bin.bin", "e.bin", "c.bin", "f.bin",
                           "d.bin", "notes.txt", ".bin", "x.BIN.tmp"}) {
    WriteAll(folder / name, {1});
  }
  fs::create_directory(folder / "aa.bin");  // a folder is no profile

  const std::vector<ProfileEntry> rows = ScanProfiles(folder);
  EXPECT_EQ(Names(rows), (std::vector<std::u16string>{u"a.bin", u"B", u"c", u"d", u"e", u"f"}));
  // The row keeps the real file, so a name holding ".bin" never points at another file.
  EXPECT_EQ(rows[0].path, folder / "a.bin.bin");
  EXPECT_EQ(rows[1].path, folder / "B.bin");
}

// ProfileFolderOf appends "Configure" to the given folder. EnsureProfileFolder makes missing
// parents such as "deeper", and calling it again on an existing folder still succeeds.
TEST(ProfileFolderTest, MissingFolderHoldsNoProfilesUntilItIsMade) {
  TempFolder temp;
  const fs::path folder = ProfileFolderOf(temp.path() / "deeper");
  EXPECT_TRUE(ScanProfiles(folder).empty());
  ASSERT_TRUE(EnsureProfileFolder(folder).ok());
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(EnsureProfileFolder(folder).ok());

  // A file where the folder should be is reported, not taken for a folder.
  WriteAll(temp.path() / "Configure", {1});
  EXPECT_FALSE(EnsureProfileFolder(ProfileFolderOf(temp.path())).ok());
}

// NewProfileName takes the lowest number whose name is neither among the rows nor present as a
// file in the folder.
TEST(ProfileFolderTest, NewNamesTakeTheFirstFreeNumber) {
  TempFolder temp;
  const fs::path folder = temp.path();
  EXPECT_EQ(NewProfileName(folder, {}), u"Profile_1");
  EXPECT_EQ(NewProfileName(folder, Rows({u"Profile_1", u"Profile_3"})), u"Profile_2");
  // A file the list does not show (beyond the sixth) still holds its name.
  WriteAll(folder / "Profile_2.bin", {1});
  EXPECT_EQ(NewProfileName(folder, Rows({u"Profile_1", u"Profile_3"})), u"Profile_4");

  std::vector<ProfileEntry> many;
  // With Profile_1 to Profile_9 taken, the tenth name is "Profile010", not "Profile_10".
  for (int n = 1; n <= 9; ++n) many.push_back({u"Profile_" + std::u16string(1, u'0' + n), {}});
  EXPECT_EQ(NewProfileName(folder, many), u"Profile010");
}

// The name is the prefix, a space and the source name. The prefixes here already end in a space,
// which gives two. When that name is taken, " 1", " 2" and so on are appended, using the first
// free number.
TEST(ProfileFolderTest, CopyNamesPutPrefixSpaceAndNameThenANumber) {
  TempFolder temp;
  const fs::path folder = temp.path();
  EXPECT_EQ(CopyProfileName(folder, Rows({u"Profile_1"}), u"Copy of ", u"Profile_1"),
            u"Copy of  Profile_1");
  EXPECT_EQ(CopyProfileName(folder, Rows({u"Profile_1", u"Copy of  Profile_1"}), u"Copy of ",
                            u"Profile_1"),
            u"Copy of  Profile_1 1");
  EXPECT_EQ(
      CopyProfileName(folder, Rows({u"Profile_1", u"Copy of  Profile_1", u"Copy of  Profile_1 1"}),
                      u"Copy of ", u"Profile_1"),
      u"Copy of  Profile_1 2");
  EXPECT_EQ(CopyProfileName(folder, Rows({u"Profile_1"}), u"复制 ", u"Profile_1"),
            u"复制  Profile_1");
}

// Path separators, "." and "..", and an embedded NUL count as leaving the folder. A lone surrogate
// is not valid UTF-16 and gives NotUtf. A leading dot is allowed.
TEST(ProfileFolderTest, NamesThatCannotBeAFileInTheFolderAreRefused) {
  const struct {
    std::u16string name;
    ProfileNameProblem problem;
  } cases[] = {
      {u"Game", ProfileNameProblem::None},
      {u"游戏 配置", ProfileNameProblem::None},
      {u".hidden", ProfileNameProblem::None},
      {u"", ProfileNameProblem::Empty},
      {u"a/b", ProfileNameProblem::LeavesFolder},
      {u"../keymap", ProfileNameProblem::LeavesFolder},
      {u"..", ProfileNameProblem::LeavesFolder},
      {u".", ProfileNameProblem::LeavesFolder},
      {std::u16string(u"a\0b", 3), ProfileNameProblem::LeavesFolder},
      {std::u16string(1, char16_t(0xD800)), ProfileNameProblem::NotUtf},
  };
  for (const auto& c : cases) {
    // A failing case is labelled by the name's size.
    EXPECT_EQ(CheckProfileName(c.name), c.problem) << c.name.size();
  }
}

// At most one trailing ".bin" is removed, and only when something comes before it.
TEST(ProfileFolderTest, TypedNamesLoseOneTypedSuffix) {
  EXPECT_EQ(TypedProfileName(u"Game.bin"), u"Game");
  EXPECT_EQ(TypedProfileName(u"Game.bin.bin"), u"Game.bin");
  EXPECT_EQ(TypedProfileName(u".bin"), u".bin");
  EXPECT_EQ(TypedProfileName(u"Game"), u"Game");
}

}  // namespace
}  // namespace tarsel
