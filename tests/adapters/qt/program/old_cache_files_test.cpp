// What earlier versions left in the user's cache folder goes, and nothing new is written there.
#include "qt/program/old_cache_files.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "real_program.h"
#include "support/temp_folder.h"

namespace tarsel::testing {
namespace {

namespace fs = std::filesystem;

// Creates or overwrites a one-byte file. Only its name matters to the tests.
void Touch(const fs::path& file) {
  std::ofstream(file) << "x";
}

// The error_code overload makes a missing folder give an empty set instead of throwing, which the
// cases rely on once the folder has been removed.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(OldCacheFiles, TheFilesAndTheirTemporariesGoAndTheFolderWhenNothingElseIsInIt) {
  struct Case {
    std::vector<std::string> files;
    std::set<std::string> left;  // in cacheHome/tarsel; empty: the folder is gone
  };
  // The last case keeps names that only resemble the old ones: a temporary suffix with nothing
  // after its final dot, and a name with an extra character. Because they remain, the folder stays
  // too.
  const Case cases[] = {
      {{"pictures.bin", "labels.bin", "pictures.bin.new.1234", "labels.bin.new.77"}, {}},
      {{"labels.bin"}, {}},
      {{}, {}},
      {{"pictures.bin", "notes.txt", "pictures.bin.new.", "labels.binx"},
       {"notes.txt", "pictures.bin.new.", "labels.binx"}},
  };
  for (const Case& c : cases) {
    TempFolder cacheHome;
    const fs::path folder = cacheHome.path() / "tarsel";
    fs::create_directory(folder);
    for (const std::string& name : c.files) Touch(folder / name);
    RemoveOldCacheFiles(cacheHome.path());
    EXPECT_EQ(Names(folder), c.left);
    // The folder exists afterwards exactly when something was left in it.
    EXPECT_EQ(fs::exists(folder), !c.left.empty());
  }
}

TEST(OldCacheFiles, WithoutAFolderOrACacheHomeNothingHappens) {
  TempFolder cacheHome;
  RemoveOldCacheFiles(cacheHome.path());
  // An empty path means there is no cache home, and the call must return without touching
  // anything.
  RemoveOldCacheFiles({});
  EXPECT_TRUE(Names(cacheHome.path()).empty());
}

TEST(OldCacheFiles, TheProgramRemovesThemAndWritesNothingInTheCacheFolder) {
  ProgramFolderWithSkins folder;
  const auto runtime = RuntimeFolder(folder);
  TempFolder cacheHome;
  fs::create_directory(cacheHome.path() / "tarsel");
  for (const char* name : {"pictures.bin", "labels.bin", "pictures.bin.new.99999"}) {
    Touch(cacheHome.path() / "tarsel" / name);
  }
  RealProgram program(folder);
  QProcess tarsel;
  program.Start(tarsel, runtime, {}, [&](QProcessEnvironment& env) {
    // XDG_CACHE_HOME points the program at this test's folder, so the real user's cache is never
    // touched.
    env.insert("XDG_CACHE_HOME", QString::fromStdString(cacheHome.path().string()));
  });
  // Past its first frame and its window's start: it wrote keymap.bin beside it.
  ASSERT_TRUE(RunUntil([&] { return fs::exists(folder.path() / "keymap.bin"); }));
  // The condition never holds, so this waits the full 1.5 seconds, giving the program time to
  // write anything it would write into the cache before it ends.
  RunUntil([] { return false; }, 1500);
  tarsel.terminate();
  ASSERT_TRUE(RunUntil([&] { return tarsel.state() == QProcess::NotRunning; }, 5000));
  // The old files and the tarsel folder are both gone, and nothing new appeared in the cache home.
  EXPECT_EQ(Names(cacheHome.path()), std::set<std::string>{});
}

}  // namespace
}  // namespace tarsel::testing
