// keymap.bin as the window keeps it: loaded at start-up, another program's file taken instead of
// written over, saved, and its failures told once per run of them.
#include "mainwindow/keymap_keeper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "config/utf_text.h"
#include "keyassign/host_action.h"
#include "support/fake_services.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace tarsel::testing {
namespace {

class KeymapKeeperTest : public ::testing::Test {
 protected:
  std::filesystem::path Keymap() const { return folder.path() / "keymap.bin"; }
  // Stores a host action on key 200 in keymap.bin, as another program would.
  void WriteElsewhere(std::u16string_view path) {
    auto other = std::make_unique<Configuration>();
    other->block = config->block;
    ActionRecord& record = other->store.records[200];
    record.keyCode = 0x70;
    record.kind = KindStartup;
    WriteUtf16Field(record.path, path);
    ASSERT_TRUE(SaveKeymapFile(*other, folder.path(), KeymapSource::Live).ok());
  }
  std::unique_ptr<Configuration> OnDisk() const {
    auto onDisk = std::make_unique<Configuration>();
    ParseKeymapBytes(ReadAll(Keymap()), onDisk->block, onDisk->store, false);
    return onDisk;
  }

  TempFolder folder;
  const std::filesystem::path programFolder = folder.path();
  FakeDialogs dialogs;
  FailureReports reports{dialogs};
  std::unique_ptr<Configuration> config = std::make_unique<Configuration>();
  KeymapKeeper keymap{*config, programFolder, reports};
};

TEST_F(KeymapKeeperTest, AKeymapThatCannotBeSavedIsReportedOncePerRunOfFailures) {
  keymap.LoadAtStartup();
  std::filesystem::remove(Keymap());
  std::filesystem::create_directory(Keymap());  // nothing can take its place
  const std::size_t before = dialogs.shown.size();

  keymap.Save(KeymapSource::Live);
  ASSERT_EQ(dialogs.shown.size(), before + 1);
  EXPECT_NE(dialogs.shown.back().text.find(u"keymap.bin could not be saved"), std::u16string::npos);
  keymap.Save(KeymapSource::Live);  // still failing: no second message
  EXPECT_EQ(dialogs.shown.size(), before + 1);

  std::filesystem::remove(Keymap());
  keymap.Save(KeymapSource::Live);  // works again
  EXPECT_TRUE(std::filesystem::is_regular_file(Keymap()));
  std::filesystem::remove(Keymap());
  std::filesystem::create_directory(Keymap());
  keymap.Save(KeymapSource::Live);  // a new failure is told again
  EXPECT_EQ(dialogs.shown.size(), before + 2);
}

TEST_F(KeymapKeeperTest, AssignmentsAnotherProgramStoredAreTakenAsSavedAndNotWrittenOver) {
  keymap.LoadAtStartup();
  WriteElsewhere(u"/home/user/game.sh");

  keymap.Save(KeymapSource::Live);
  EXPECT_EQ(RecordPath(config->store.records[200]), u"/home/user/game.sh");
  EXPECT_EQ(RecordPath(config->savedStore.records[200]), u"/home/user/game.sh");
  EXPECT_EQ(RecordPath(OnDisk()->store.records[200]), u"/home/user/game.sh");

  // Once taken, the file is this window's own: a later edit here is what the next save writes.
  WriteUtf16Field(config->store.records[200].path, u"/home/user/other.sh");
  keymap.Save(KeymapSource::Live);
  EXPECT_EQ(RecordPath(OnDisk()->store.records[200]), u"/home/user/other.sh");
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(KeymapKeeperTest, WhatTheWindowWroteItselfIsNotReadBack) {
  keymap.LoadAtStartup();
  WriteUtf16Field(config->store.records[200].path, u"/home/user/mine.sh");
  ASSERT_TRUE(keymap.Write(KeymapSource::Live).ok());
  config->store.records[200] = ActionRecord{};  // an edit not saved yet
  keymap.AdoptWrittenElsewhere();
  EXPECT_EQ(RecordPath(config->store.records[200]), u"");
}

TEST_F(KeymapKeeperTest, AKeymapThatCannotBeReadIsToldOnceAndReplacedByTheNextSave) {
  std::filesystem::create_directory(Keymap());  // there, but no file to read
  keymap.LoadAtStartup();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_NE(dialogs.shown[0].text.find(u"keymap.bin could not be read"), std::u16string::npos);
  keymap.AdoptWrittenElsewhere();  // the same unreadable file: not told again
  EXPECT_EQ(dialogs.shown.size(), 1u);

  std::filesystem::remove(Keymap());
  WriteElsewhere(u"/home/user/game.sh");
  keymap.ReloadAssignments();  // readable again
  EXPECT_EQ(RecordPath(config->store.records[200]), u"/home/user/game.sh");
  EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(KeymapKeeperTest, WithoutAKeymapReloadingKeepsTheAssignmentsInMemory) {
  WriteUtf16Field(config->store.records[200].path, u"/home/user/mine.sh");
  keymap.ReloadAssignments();
  EXPECT_EQ(RecordPath(config->store.records[200]), u"/home/user/mine.sh");
  EXPECT_FALSE(std::filesystem::exists(Keymap()));
}

}  // namespace
}  // namespace tarsel::testing
