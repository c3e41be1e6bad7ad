// The profile manager's commands as the user meets them: the boxes they show in both languages,
// the pickers they open, and what they leave on disk and in the live configuration.
#include "profiles_dialog/profile_commands.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>

#include "config/keymap_file.h"
#include "config/utf_text.h"
#include "support/factory_configuration.h"
#include "support/fake_services.h"
#include "support/file_bytes.h"
#include "support/patterned_bytes.h"
#include "support/temp_folder.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using testing::FakeDialogs;
using testing::ReadAll;
using testing::TempFolder;
using testing::WriteAll;

class ProfileCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(shelf_.Open().ok());
    testing::MakeFactoryConfiguration(*config_);
    config_->block.effect = 4;
    config_->block.brightness = 33;
    ResetKeyCodes(config_->store);  // as every load leaves it
  }
  // Each call numbers seeds from 1, so files made by one call differ byte for byte. Rescan makes
  // the shelf see them. Calls add to what is already there, so a later Make({"Work"}) places Work
  // at row 1 after Game.
  void Make(std::initializer_list<const char*> names) {
    uint8_t seed = 1;
    for (const char* name : names) {
      WriteAll(folder_ / (std::string(name) + ".bin"),
               testing::PatternedProfile(sizeof(KeymapFile), seed++));
    }
    shelf_.Rescan();
  }
  // Returns the profile name to select afterwards. nullopt comes back when a command is refused or
  // removes something.
  std::optional<std::u16string> Run(int command, std::optional<std::size_t> row) {
    return RunProfileCommand(context_, command, row);
  }
  // The in-memory pair as profile bytes, compared byte for byte with files on disk.
  std::vector<uint8_t> Live() const { return SerializeKeymap(config_->block, config_->store); }

  TempFolder temp_;
  fs::path folder_ = ProfileFolderOf(temp_.path());
  ProfileShelf shelf_{folder_};
  std::unique_ptr<Configuration> config_ = std::make_unique<Configuration>();
  FakeDialogs dialogs_;
  ProfileCommandContext context_{shelf_,  *config_,          dialogs_,
                                 nullptr, Language::English, temp_.path()};
};

// A row of nullopt means no profile is selected, and profiles is how many files exist. Texts are
// compared whole, so the English trailing newline and the Chinese lack of one both matter.
TEST_F(ProfileCommandsTest, RefusalsShowTheirBoxInEitherLanguage) {
  const struct {
    int command;
    std::optional<std::size_t> row;
    int profiles;
    std::u16string english;
    std::u16string chinese;
  } cases[] = {
      {kCommandCopyProfile, std::nullopt, 2, u"Please select a profile to copy\n",
       u"请选择一个配置拷贝"},
      {kCommandSaveProfile, std::nullopt, 2, u"Please select a profile to Save\n",
       u"请选择一个配置存储"},
      {kCommandLoadProfile, std::nullopt, 2, u"Please select a profile to Open\n",
       u"请选择一个配置打开"},
      {kCommandDeleteProfile, std::nullopt, 2, u"Please select a profile to delete\n",
       u"请选择一个配置删除"},
      {kCommandDeleteProfile, std::nullopt, 0, u"Please select a profile to delete\n",
       u"请选择一个配置删除"},
      {kCommandDeleteProfile, 0, 1, u"Please keep a profile\n", u"请至少保留一个配置文件"},
      {kCommandNewProfile, std::nullopt, 6, u"Only Create Six Profile mostly\n",
       u"最多可以存储6个配置\n"},
      {kCommandCopyProfile, 0, 6, u"Only Create Six Profile mostly\n", u"最多可以存储6个配置\n"},
  };
  for (const auto& c : cases) {
    // The folder is rebuilt for each case so the profile count is exact. One-byte files suffice
    // because every case is refused before any profile is read.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    // names holds six entries, which is the highest profiles value in the table.
    for (int i = 0; i < c.profiles; ++i) WriteAll(folder_ / (std::string(names[i]) + ".bin"), {1});
    shelf_.Rescan();
    for (const Language language : {Language::English, Language::Chinese}) {
      context_.language = language;
      dialogs_.shown.clear();
      EXPECT_EQ(Run(c.command, c.row), std::nullopt);
      ASSERT_EQ(dialogs_.shown.size(), 1u) << c.command;
      const bool chinese = language == Language::Chinese;
      EXPECT_EQ(dialogs_.shown[0].text, chinese ? c.chinese : c.english) << c.command;
      EXPECT_EQ(dialogs_.shown[0].caption, chinese ? u"配置管理" : u"Profile");
    }
    EXPECT_EQ(shelf_.Rows().size(), std::size_t(c.profiles));  // nothing made or removed
  }
}

// A reset fileAnswer is a cancelled picker. The command still returns Game, so the selection
// stays, and no box is shown.
TEST_F(ProfileCommandsTest, CancelledLoadPickerChangesNeitherTheProfileNorTheLivePair) {
  Make({"Game"});
  const std::vector<uint8_t> stored = ReadAll(folder_ / "Game.bin");
  const std::vector<uint8_t> live = Live();
  dialogs_.fileAnswer.reset();
  EXPECT_EQ(Run(kCommandLoadProfile, 0), u"Game");
  EXPECT_EQ(ReadAll(folder_ / "Game.bin"), stored);
  EXPECT_EQ(Live(), live);
  EXPECT_TRUE(dialogs_.shown.empty());
  ASSERT_EQ(dialogs_.lastFilters.size(), 1u);
  // The load picker offers exactly one filter, *.bin.
  EXPECT_EQ(dialogs_.lastFilters[0].patterns, std::vector<std::string>{"*.bin"});
}

// Three failures: a profile-sized file of all-zero bytes inside the profile folder, a 4000-byte
// patterned file outside it, and a file that does not exist. Each is checked only by its message's
// prefix (rfind at 0), since the unreadable case appends the file and the system's reason.
TEST_F(ProfileCommandsTest, LoadOfAnEmptyOrStrayFileSaysWhyAndKeepsEverything) {
  Make({"Game"});
  const std::vector<uint8_t> stored = ReadAll(folder_ / "Game.bin");
  const std::vector<uint8_t> live = Live();
  const fs::path empty = folder_ / "Profile_1.bin";
  WriteAll(empty, std::vector<uint8_t>(10060, 0));
  const fs::path stray = temp_.path() / "song.bin";
  WriteAll(stray, testing::PatternedProfile(4000, 9));
  const struct {
    fs::path file;
    std::u16string says;
  } cases[] = {
      {empty, u"This profile is empty. Save a configuration into it first"},
      {stray, u"This file is not a profile"},
      {temp_.path() / "gone.bin", u"The file could not be read:"},
  };
  for (const auto& c : cases) {
    dialogs_.shown.clear();
    dialogs_.fileAnswer = c.file.string();
    EXPECT_EQ(Run(kCommandLoadProfile, 0), std::nullopt);
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text.rfind(c.says, 0), 0u) << c.file;
    EXPECT_EQ(ReadAll(folder_ / "Game.bin"), stored);
    EXPECT_EQ(Live(), live);
  }
}

// A file of a profile's size with a setting no keyboard has is refused with a message that
// names the setting, in the interface language; nothing changes.
TEST_F(ProfileCommandsTest, LoadOfAFileWithASettingOutOfRangeNamesTheSetting) {
  Make({"Game"});
  const std::vector<uint8_t> stored = ReadAll(folder_ / "Game.bin");
  const std::vector<uint8_t> live = Live();
  std::vector<uint8_t> effect = testing::PatternedProfile(sizeof(KeymapFile), 4);
  // Only the effect byte changes. 0xA9 is the 169 that both messages name.
  effect[offsetof(DeviceStateBlock, effect)] = 0xA9;
  std::vector<uint8_t> kind = testing::PatternedProfile(sizeof(KeymapFile), 4);
  // Sets the second byte of key record 12, counting records from 0 after the state block. The
  // messages name this byte kind and report 0x20 as 32.
  kind[sizeof(DeviceStateBlock) + 12 * sizeof(ActionRecord) + 1] = 0x20;
  const struct {
    std::vector<uint8_t> bytes;
    std::u16string english;
    std::u16string chinese;
  } cases[] = {
      {effect,
       u"This file is not a profile: its Effect (effect) is 169, outside 1-6, 8, 10-13, 15, 16, "
       u"51-55. Nothing was loaded.\n",
       u"此文件不是配置文件：效果（effect）为 169，超出范围 1-6, 8, 10-13, 15, 16, 51-55。"
       u"未加载任何内容。\n"},
      {kind,
       u"This file is not a profile: its Key function (kind) of key record 12 is 32, outside "
       u"0-7, 255. Nothing was loaded.\n",
       u"此文件不是配置文件：第 12 条按键记录的按键功能（kind）为 32，超出范围 0-7, 255。"
       u"未加载任何内容。\n"},
  };
  // One import file is rewritten for each case and read in both languages. The profile and the
  // live pair must stay unchanged every time.
  const fs::path file = temp_.path() / "import.bin";
  for (const auto& c : cases) {
    WriteAll(file, c.bytes);
    dialogs_.fileAnswer = file.string();
    for (const Language language : {Language::English, Language::Chinese}) {
      context_.language = language;
      dialogs_.shown.clear();
      EXPECT_EQ(Run(kCommandLoadProfile, 0), std::nullopt);
      ASSERT_EQ(dialogs_.shown.size(), 1u);
      EXPECT_EQ(dialogs_.shown[0].text, language == Language::Chinese ? c.chinese : c.english);
      EXPECT_EQ(ReadAll(folder_ / "Game.bin"), stored);
      EXPECT_EQ(Live(), live);
    }
  }
}

TEST_F(ProfileCommandsTest, AnExportOntoTheProgramsOwnFilesIsRefusedInEitherLanguage) {
  Make({"Game"});
  const std::vector<uint8_t> stored = ReadAll(folder_ / "Game.bin");
  // temp_.path() is the folder the context was given, so MacroDefine.bin there counts as one of
  // the program's own files.
  WriteAll(temp_.path() / "MacroDefine.bin", {1, 2, 3});
  dialogs_.fileAnswer = (temp_.path() / "MacroDefine.bin").string();
  const struct {
    Language language;
    std::u16string says;
  } cases[] = {
      {Language::English,
       u"A profile cannot be exported onto keymap.bin, MacroDefine.bin or a file in Configure: "
       u"the program keeps its own data there. Choose another file; nothing was saved.\n"},
      {Language::Chinese,
       u"配置不能导出到 keymap.bin、MacroDefine.bin 或 Configure 文件夹中的文件："
       u"程序的数据保存在那里。请选择其他文件；未保存任何内容。\n"},
  };
  for (const auto& c : cases) {
    context_.language = c.language;
    dialogs_.shown.clear();
    EXPECT_EQ(Run(kCommandSaveProfile, 0), std::nullopt);
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text, c.says);
    // The refused target keeps its three bytes.
    EXPECT_EQ(ReadAll(temp_.path() / "MacroDefine.bin"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(ReadAll(folder_ / "Game.bin"), stored);
  }
}

// In Chinese the words around the file and the system's own reason are Chinese too.
TEST_F(ProfileCommandsTest, AFailedExportIsToldInTheInterfaceLanguage) {
  // The target's parent folder does not exist, so opening fails with ENOENT. The expected text is
  // heading, newline, path, newline, then the reason followed by strerror's words.
  Make({"Game"});
  const fs::path target = temp_.path() / "no such folder" / "mine.bin";
  dialogs_.fileAnswer = target.string();
  const struct {
    Language language;
    std::u16string heading;
    std::u16string reason;
  } cases[] = {
      {Language::English, u"The exported copy could not be written:", u"cannot open: "},
      {Language::Chinese, u"无法写入导出的文件：", u"无法打开："},
  };
  for (const auto& c : cases) {
    context_.language = c.language;
    dialogs_.shown.clear();
    // Only the box is checked here, so the returned name is ignored.
    Run(kCommandSaveProfile, 0);
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    const std::u16string system = Utf8ToUtf16(std::strerror(ENOENT)).value();
    EXPECT_EQ(dialogs_.shown[0].text,
              c.heading + u"\n" + Utf8ToUtf16(target.string()).value() + u"\n" + c.reason + system);
  }
}

// Save with a cancelled picker writes only Game.bin. With a picked file, both Game.bin and the
// export equal Live.
TEST_F(ProfileCommandsTest, SaveWritesTheProfileWithOrWithoutAnExport) {
  Make({"Game"});
  dialogs_.fileAnswer.reset();
  EXPECT_EQ(Run(kCommandSaveProfile, 0), u"Game");
  EXPECT_EQ(ReadAll(folder_ / "Game.bin"), Live());

  // Changing speed makes the second save differ from the first, so both files are known to be
  // rewritten.
  config_->block.speed = 2;
  const fs::path exported = temp_.path() / "mine.bin";
  dialogs_.fileAnswer = exported.string();
  EXPECT_EQ(Run(kCommandSaveProfile, 0), u"Game");
  EXPECT_EQ(ReadAll(folder_ / "Game.bin"), Live());
  EXPECT_EQ(ReadAll(exported), Live());
  EXPECT_TRUE(dialogs_.shown.empty());

  // Loading the export elsewhere gives back the same configuration.
  Make({"Work"});
  const std::vector<uint8_t> saved = Live();
  config_->block.speed = 0;
  EXPECT_EQ(Run(kCommandLoadProfile, 1), u"Work");
  EXPECT_EQ(Live(), saved);
  EXPECT_EQ(ReadAll(folder_ / "Work.bin"), saved);
}

TEST_F(ProfileCommandsTest, DeleteAsksAndOnlyOkRemoves) {
  Make({"Game", "Work"});
  // The confirmation box is OK/Cancel. Cancel keeps the file and returns nullopt.
  dialogs_.answers = {MessageBoxResult::Cancel};
  EXPECT_EQ(Run(kCommandDeleteProfile, 1), std::nullopt);
  EXPECT_TRUE(fs::exists(folder_ / "Work.bin"));
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, u"Delete current profile ?");
  EXPECT_EQ(dialogs_.shown[0].buttons, MessageBoxButtons::OkCancel);

  dialogs_.answers = {MessageBoxResult::Ok};
  Run(kCommandDeleteProfile, 1);
  EXPECT_FALSE(fs::exists(folder_ / "Work.bin"));
  // After OK the shelf rescans and drops the removed row.
  EXPECT_EQ(shelf_.Rows().size(), 1u);
}

TEST_F(ProfileCommandsTest, NewAndCopySelectWhatTheyMade) {
  Make({"Game"});
  // A new profile gets the name Profile_1. A Chinese copy of Game is named with the Chinese
  // prefix, two spaces, then the source name.
  EXPECT_EQ(Run(kCommandNewProfile, std::nullopt), u"Profile_1");
  context_.language = Language::Chinese;
  EXPECT_EQ(Run(kCommandCopyProfile, shelf_.Find(u"Game")), u"复制  Game");
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(ProfileCommandsTest, RenameTellsWhyANameIsRefusedAndKeepsTheOldOne) {
  Make({"Game", "Work"});
  // A taken name is refused silently and the old name is returned.
  EXPECT_EQ(RenameProfile(context_, 0, u"Work"), u"Game");  // taken: the old name comes back
  EXPECT_TRUE(dialogs_.shown.empty());

  // A name containing a slash is refused with a box that quotes '/'.
  EXPECT_EQ(RenameProfile(context_, 0, u"../Game"), u"Game");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_NE(dialogs_.shown[0].text.find(u"'/'"), std::u16string::npos);

  dialogs_.shown.clear();
  // A 300-character name fails with a bare "Fail" box with an empty caption, and Game.bin stays
  // where it was.
  EXPECT_EQ(RenameProfile(context_, 0, std::u16string(300, u'x')), u"Game");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, u"Fail");
  EXPECT_EQ(dialogs_.shown[0].caption, u"");
  EXPECT_TRUE(fs::exists(folder_ / "Game.bin"));

  // A valid rename returns the new name and moves the file.
  EXPECT_EQ(RenameProfile(context_, 0, u"Arena"), u"Arena");
  EXPECT_TRUE(fs::exists(folder_ / "Arena.bin"));
}

}  // namespace
}  // namespace tarsel
