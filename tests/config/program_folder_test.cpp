#include "config/program_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/temp_folder.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFolder, IsTheFolderOfThisExecutableEndingInASeparator) {
  const std::string folder = ProgramFolder().string();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(fs::exists(fs::path(folder) / "config_test"));
}

struct FolderCase {
  const char* name;
  ProgramFolderFacts facts;
  const char* data;
  const char* resources;
  bool perUser;
};

UserEnvironment Env(const char* home, const char* dataHome = "") {
  return {home, dataHome, "", ""};
}

TEST(ProgramFolders, OneDecisionForEveryKindOfFolder) {
  const FolderCase cases[] = {
      {"build tree or portable folder",
       {"/home/ann/tarsel/bin/", true, true, Env("/home/ann")},
       "/home/ann/tarsel/bin/",
       "/home/ann/tarsel/bin/",
       false},
      {"installed, data home set",
       {"/usr/bin/", false, false, Env("/home/ann", "/tmp/xdg")},
       "/tmp/xdg/tarsel/",
       "/usr/share/tarsel/",
       true},
      {"installed, default data home",
       {"/usr/bin/", false, false, Env("/home/ann")},
       "/home/ann/.local/share/tarsel/",
       "/usr/share/tarsel/",
       true},
      {"a relative data home is ignored",
       {"/usr/bin/", false, false, Env("/home/ann", "xdg")},
       "/home/ann/.local/share/tarsel/",
       "/usr/share/tarsel/",
       true},
      {"another prefix",
       {"/opt/kb/bin/", false, false, Env("/home/ann")},
       "/home/ann/.local/share/tarsel/",
       "/opt/kb/share/tarsel/",
       true},
      // Root may write to /usr/bin, but that folder holds no skins: still installed.
      {"writable without skins",
       {"/usr/bin/", false, true, Env("/root")},
       "/root/.local/share/tarsel/",
       "/usr/share/tarsel/",
       true},
      // An unpacked copy the user may not write to: its skins, the user's own data folder.
      {"read-only portable folder",
       {"/srv/tarsel/", true, false, Env("/home/ann")},
       "/home/ann/.local/share/tarsel/",
       "/srv/tarsel/",
       true},
      // Never the working directory.
      {"no home at all", {"/usr/bin/", false, false, Env("")}, "", "/usr/share/tarsel/", true},
      {"relative home", {"/usr/bin/", false, false, Env("home")}, "", "/usr/share/tarsel/", true},
      {"executable not found",
       {"", false, false, Env("/home/ann")},
       "/home/ann/.local/share/tarsel/",
       "",
       true},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramFolders folders = DecideProgramFolders(c.facts);
    EXPECT_EQ(folders.data, fs::path(c.data));
    EXPECT_EQ(folders.resources, fs::path(c.resources));
    EXPECT_EQ(folders.perUser, c.perUser);
  }
}

TEST(UserFolders, ConfigHomeFollowsTheSameRule) {
  EXPECT_EQ(UserConfigHome({"/home/ann", "", "/tmp/cfg", ""}), fs::path("/tmp/cfg"));
  EXPECT_EQ(UserConfigHome({"/home/ann", "", "cfg", ""}), fs::path("/home/ann/.config"));
  EXPECT_EQ(UserConfigHome({"", "", "", ""}), fs::path());
}

TEST(UserFolders, CacheHomeFollowsTheSameRule) {
  EXPECT_EQ(UserCacheHome({"/home/ann", "", "", "/tmp/c/"}), fs::path("/tmp/c/"));
  EXPECT_EQ(UserCacheHome({"/home/ann", "", "", "c"}), fs::path("/home/ann/.cache"));
  EXPECT_EQ(UserCacheHome({"/home/ann", "/d", "/e", ""}), fs::path("/home/ann/.cache"));
  EXPECT_EQ(UserCacheHome({"", "", "", ""}), fs::path());
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(ProgramFolders, APerUserDataFolderIsCreatedPrivateAndAnExistingOneKeepsItsMode) {
  testing::TempFolder temp;
  fs::permissions(temp.path(), fs::perms(0755));
  const ProgramFolders folders =
      DecideProgramFolders({"/usr/bin/", false, false, Env("/nowhere", temp.path().c_str())});
  const fs::path data = temp.path() / "tarsel";
  ASSERT_EQ(folders.data, data / "");

  EXPECT_EQ(PrepareDataFolder(folders), 0);
  EXPECT_EQ(ModeOf(data), 0700u);
  EXPECT_EQ(ModeOf(temp.path()), 0755u);
  // Missing parents are made private too.
  const ProgramFolders nested =
      DecideProgramFolders({"/usr/bin/", false, false, Env("/nowhere", (data / "a/b").c_str())});
  EXPECT_EQ(PrepareDataFolder(nested), 0);
  EXPECT_EQ(ModeOf(data / "a"), 0700u);
  EXPECT_EQ(ModeOf(data / "a/b/tarsel"), 0700u);
  // Run again: already there, nothing changes.
  fs::permissions(data, fs::perms(0750));
  EXPECT_EQ(PrepareDataFolder(folders), 0);
  EXPECT_EQ(ModeOf(data), 0750u);
}

TEST(ProgramFolders, PreparingFailsWhereNoFolderCanBe) {
  testing::TempFolder temp;
  std::ofstream(temp.path() / "file") << "x";
  EXPECT_NE(PrepareDataFolder(DecideProgramFolders(
                {"/usr/bin/", false, false, Env("/nowhere", (temp.path() / "file").c_str())})),
            0);
  EXPECT_NE(PrepareDataFolder(DecideProgramFolders({"/usr/bin/", false, false, Env("")})), 0);
}

}  // namespace
}  // namespace tarsel
