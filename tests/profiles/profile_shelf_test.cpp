// Profile operations on real files in a temporary Configure folder.
#include "profiles/profile_shelf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "config/keymap_file.h"
#include "support/file_bytes.h"
#include "support/patterned_bytes.h"
#include "support/temp_folder.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using testing::PatternedProfile;
using testing::ReadAll;
using testing::TempFolder;
using testing::WriteAll;

// The key codes of records 0..107 are stamped on every import, as on every load of keymap.bin.
std::vector<uint8_t> WithKeyCodes(std::vector<uint8_t> bytes) {
  // Parses into a heap-held KeymapFile, stamps the key codes and serialises again, which gives the
  // live bytes expected after loading those bytes.
  auto file = std::make_unique<KeymapFile>();
  ParseKeymapBytes(bytes, file->block, file->store, false);
  ResetKeyCodes(file->store);
  return SerializeKeymap(file->block, file->store);
}

// Seeded by the size, so the same size gives the same bytes on every run. The bytes are used as
// content the range checks refuse.
std::vector<uint8_t> RandomBytes(std::size_t size) {
  std::mt19937 random(static_cast<unsigned>(size));
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// Open makes the Configure folder. live_ holds pattern 3, parsed into config_ as the live block
// and store. Tests compare LiveBytes with live_ to show that the live pair was left alone.
class ProfileShelfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(shelf_.Open().ok());
    live_ = PatternedProfile(sizeof(KeymapFile), 3);
    ParseKeymapBytes(live_, config_->block, config_->store, false);
  }
  // Profiles with the given names, each holding its own pattern.
  void Make(std::initializer_list<const char*> names) {
    // Seeds count up from 40, so each profile gets its own content. Rescan is needed because the
    // files are written behind the shelf's back.
    uint8_t seed = 40;
    for (const char* name : names)
      WriteAll(folder_ / (std::string(name) + ".bin"),
               PatternedProfile(sizeof(KeymapFile), seed++));
    shelf_.Rescan();
  }
  std::vector<uint8_t> LiveBytes() const { return SerializeKeymap(config_->block, config_->store); }
  std::vector<std::u16string> Names() const {
    std::vector<std::u16string> names;
    for (const ProfileEntry& row : shelf_.Rows()) names.push_back(row.name);
    return names;
  }

  TempFolder temp_;
  fs::path folder_ = ProfileFolderOf(temp_.path());
  ProfileShelf shelf_{folder_};
  std::unique_ptr<Configuration> config_ = std::make_unique<Configuration>();
  std::vector<uint8_t> live_;
};

// New takes the names Profile_1 to Profile_6 in turn and writes each as 10060 zero bytes. A
// seventh is refused with TooMany before any file is written.
TEST_F(ProfileShelfTest, OpenMakesTheFolderAndNewWritesAnEmptyProfileUpToSix) {
  EXPECT_TRUE(fs::is_directory(folder_));
  for (int i = 1; i <= 6; ++i) {
    const ProfileResult made = shelf_.New();
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(made.name, u"Profile_" + std::u16string(1, char16_t(u'0' + i)));
  }
  EXPECT_EQ(ReadAll(folder_ / "Profile_1.bin"), std::vector<uint8_t>(10060, 0));
  EXPECT_EQ(shelf_.Rows().size(), 6u);
  EXPECT_EQ(shelf_.profilePaths()[5], folder_ / "Profile_6.bin");

  EXPECT_EQ(shelf_.New().outcome, ProfileOutcome::TooMany);
  EXPECT_FALSE(fs::exists(folder_ / "Profile_7.bin"));
}

TEST_F(ProfileShelfTest, NewPutsBackAFolderRemovedMeanwhileAndReportsOneItCannotMake) {
  fs::remove_all(folder_);
  ASSERT_TRUE(shelf_.New().ok());
  EXPECT_TRUE(fs::exists(folder_ / "Profile_1.bin"));

  fs::remove_all(folder_);
  WriteAll(folder_, {1});  // a file where the folder belongs
  // Recreating the folder fails while a file sits at its path, and the result names the folder as
  // the failing file.
  const ProfileResult result = shelf_.New();
  EXPECT_EQ(result.outcome, ProfileOutcome::FileFailed);
  EXPECT_EQ(result.file, folder_);
}

TEST_F(ProfileShelfTest, CopyDuplicatesTheWholeFileUnderTheCopyName) {
  Make({"Game"});
  ASSERT_TRUE(shelf_.Copy(0, u"Copy of ").ok());
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Copy of  Game", u"Game"}));
  EXPECT_EQ(ReadAll(folder_ / "Copy of  Game.bin"), ReadAll(folder_ / "Game.bin"));
  // After the first copy the rows are "Copy of  Game" then "Game", so row 1 is Game again. Its
  // second copy takes the number 1.
  ASSERT_EQ(shelf_.Copy(1, u"Copy of ").name, u"Copy of  Game 1");

  // A profile made by New copies into a whole file with an empty store.
  ASSERT_TRUE(shelf_.New().ok());
  ASSERT_TRUE(shelf_.Copy(shelf_.Find(u"Profile_1"), u"复制 ").ok());
  // The copy of a 10060-byte profile made by New is written at the whole-file length of 206920,
  // all zero.
  EXPECT_EQ(ReadAll(folder_ / "复制  Profile_1.bin"), std::vector<uint8_t>(206920, 0));
}

TEST_F(ProfileShelfTest, CopyRefusesWithoutSelectionWhenFullOrWhenTheSourceCannotBeRead) {
  Make({"a", "b", "c", "d", "e"});
  EXPECT_EQ(shelf_.Copy(std::nullopt, u"Copy of ").outcome, ProfileOutcome::NoSelection);
  // An index past the rows counts as no selection, just as nullopt does.
  EXPECT_EQ(shelf_.Copy(9, u"Copy of ").outcome, ProfileOutcome::NoSelection);

  // The source went away and something unreadable took its place: no all-zero copy appears.
  fs::remove(folder_ / "a.bin");
  fs::create_directory(folder_ / "a.bin");
  // Reading the directory fails, so Copy reports FileFailed instead of writing a copy of nothing.
  const ProfileResult unreadable = shelf_.Copy(0, u"Copy of ");
  EXPECT_EQ(unreadable.outcome, ProfileOutcome::FileFailed);
  EXPECT_FALSE(fs::exists(folder_ / "Copy of  a.bin"));

  Make({"f", "g"});  // "a" is no longer a profile
  ASSERT_EQ(shelf_.Rows().size(), 6u);
  // The rows are now b to g, six in all, so Copy is refused before anything is written and the row
  // count stays six.
  EXPECT_EQ(shelf_.Copy(0, u"Copy of ").outcome, ProfileOutcome::TooMany);
  EXPECT_EQ(shelf_.Rows().size(), 6u);
}

// Save serialises the live pair into the selected profile and into the export, if one is given.
// Because live_ was parsed from patterned bytes, serialising gives them back byte for byte.
TEST_F(ProfileShelfTest, SaveWritesTheLivePairIntoTheProfileAndTheExport) {
  Make({"Game", "Work"});
  const fs::path exported = temp_.path() / "export.bin";
  ASSERT_TRUE(shelf_.Save(1, *config_, exported).ok());
  EXPECT_EQ(ReadAll(folder_ / "Work.bin"), live_);
  EXPECT_EQ(ReadAll(exported), live_);
  EXPECT_NE(ReadAll(folder_ / "Game.bin"), live_);

  // Without an export only the profile is written; an export that fails is reported.
  config_->block.effect ^= 1;
  const ProfileResult failed = shelf_.Save(0, *config_, temp_.path() / "no-such" / "x.bin");
  EXPECT_EQ(failed.outcome, ProfileOutcome::FileFailed);
  EXPECT_EQ(failed.file, temp_.path() / "no-such" / "x.bin");
  EXPECT_EQ(ReadAll(folder_ / "Game.bin"), LiveBytes());

  EXPECT_EQ(shelf_.Save(std::nullopt, *config_, std::nullopt).outcome, ProfileOutcome::NoSelection);
}

// A whole file replaces the live pair, with key codes stamped, and the result is then stored in
// the selected profile.
TEST_F(ProfileShelfTest, LoadImportsIntoTheLivePairAndTheSelectedProfile) {
  Make({"Game"});
  const fs::path full = temp_.path() / "full.bin";
  const std::vector<uint8_t> imported = PatternedProfile(sizeof(KeymapFile), 90);
  WriteAll(full, imported);
  ASSERT_TRUE(shelf_.Load(0, full, *config_).ok());
  EXPECT_EQ(LiveBytes(), WithKeyCodes(imported));
  EXPECT_EQ(ReadAll(folder_ / "Game.bin"), LiveBytes());

  // A block-only file replaces the block and keeps the live store.
  const fs::path blockOnly = temp_.path() / "block.bin";
  // 10060 bytes is the block-only length that Load accepts.
  const std::vector<uint8_t> block = PatternedProfile(10060, 120);
  WriteAll(blockOnly, block);
  const ActionStore storeBefore = config_->store;
  ASSERT_TRUE(shelf_.Load(0, blockOnly, *config_).ok());
  // The block is taken byte for byte from the file, and the store is compared raw with its copy
  // from before the load.
  EXPECT_EQ(std::memcmp(&config_->block, block.data(), block.size()), 0);
  EXPECT_EQ(std::memcmp(&config_->store, &storeBefore, sizeof(ActionStore)), 0);
  EXPECT_EQ(ReadAll(folder_ / "Game.bin"), LiveBytes());
}

// Only the block length (10060) and the whole-file length (206920) are accepted. An all-zero block
// is an EmptyProfile whatever the store holds, and content that fails the range checks is
// OutOfRange. Every refusal names the file and leaves both the live pair and the profile as they
// were.
TEST_F(ProfileShelfTest, LoadOfAStrayOrEmptyFileChangesNothing) {
  Make({"Game"});
  const std::vector<uint8_t> profileBefore = ReadAll(folder_ / "Game.bin");
  std::vector<uint8_t> emptyWithStore(206920, 0);
  emptyWithStore[10060] = 7;  // a store does not make an empty block a configuration
  std::vector<uint8_t> effectA9 = PatternedProfile(10060, 5);
  // Writes 0xA9 into the block's effect field so that the range check refuses it.
  effectA9[offsetof(DeviceStateBlock, effect)] = 0xA9;
  std::vector<uint8_t> kind9 = PatternedProfile(206920, 5);
  // The store starts right after the DeviceStateBlock. This changes byte 1 of record 30.
  kind9[sizeof(DeviceStateBlock) + 30 * sizeof(ActionRecord) + 1] = 9;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    ProfileOutcome outcome;
  } cases[] = {
      {"nothing", {}, ProfileOutcome::NotAProfile},
      {"one short of a block", PatternedProfile(10059, 1), ProfileOutcome::NotAProfile},
      {"between the sizes", PatternedProfile(10061, 1), ProfileOutcome::NotAProfile},
      {"one over a whole file", PatternedProfile(206921, 1), ProfileOutcome::NotAProfile},
      {"new profile", std::vector<uint8_t>(10060, 0), ProfileOutcome::EmptyProfile},
      {"empty block with a store", emptyWithStore, ProfileOutcome::EmptyProfile},
      {"random bytes of a whole file", RandomBytes(206920), ProfileOutcome::OutOfRange},
      {"random bytes of a block", RandomBytes(10060), ProfileOutcome::OutOfRange},
      {"a block with an effect no keyboard has", effectA9, ProfileOutcome::OutOfRange},
      {"a store with a kind no record has", kind9, ProfileOutcome::OutOfRange},
  };
  for (const auto& c : cases) {
    const fs::path file = temp_.path() / "import.bin";
    WriteAll(file, c.bytes);
    const ProfileResult result = shelf_.Load(0, file, *config_);
    EXPECT_EQ(result.outcome, c.outcome) << c.what;
    EXPECT_EQ(result.file, file) << c.what;
    EXPECT_EQ(LiveBytes(), live_) << c.what;
    EXPECT_EQ(ReadAll(folder_ / "Game.bin"), profileBefore) << c.what;
  }
  // A file that cannot be opened gives FileFailed, and no selection gives NoSelection even when
  // the file exists.
  EXPECT_EQ(shelf_.Load(0, temp_.path() / "missing.bin", *config_).outcome,
            ProfileOutcome::FileFailed);
  EXPECT_EQ(shelf_.Load(std::nullopt, temp_.path() / "import.bin", *config_).outcome,
            ProfileOutcome::NoSelection);
  EXPECT_EQ(LiveBytes(), live_);
}

// The settings are checked on the file's bytes, also when the file is one this program wrote.
TEST_F(ProfileShelfTest, LoadTakesWhatSaveWrote) {
  // Both the export and the profile Save wrote must pass the same range checks on Load. The live
  // pair afterwards equals the saved bytes with key codes stamped.
  Make({"Game", "Work"});
  const fs::path exported = temp_.path() / "export.bin";
  ASSERT_TRUE(shelf_.Save(0, *config_, exported).ok());
  const std::vector<uint8_t> saved = LiveBytes();
  // Replaces the live pair with another pattern so that each Load has to bring the saved bytes
  // back.
  ParseKeymapBytes(PatternedProfile(sizeof(KeymapFile), 99), config_->block, config_->store, false);
  for (const fs::path& file : {exported, folder_ / "Game.bin"}) {
    ASSERT_TRUE(shelf_.Load(1, file, *config_).ok()) << file;
    EXPECT_EQ(LiveBytes(), WithKeyCodes(saved));
  }
}

// The program's own files are never an export's target, whichever name leads to them; the
// profile is not written either, so a refused Save changes nothing.
TEST_F(ProfileShelfTest, SaveRefusesToExportOntoTheProgramsOwnFiles) {
  // Each target reaches keymap.bin, MacroDefine.bin or a path inside Configure. This holds even
  // through "..", a symlink, a hard link, a symlinked folder, or a file that does not exist yet.
  // Every one is refused with WorkingFile, naming the target as given, and nothing is written.
  Make({"Game"});
  const fs::path data = temp_.path();
  WriteAll(data / "keymap.bin", {1, 2, 3});
  WriteAll(data / "MacroDefine.bin", {4, 5, 6});
  WriteAll(folder_ / "notes.txt", {7});
  fs::create_directories(data / "elsewhere");
  fs::create_symlink(data / "keymap.bin", data / "elsewhere" / "link.bin");
  fs::create_hard_link(data / "MacroDefine.bin", data / "elsewhere" / "other name.bin");
  TempFolder aliasFolder;
  fs::create_directory_symlink(temp_.path(), aliasFolder.path() / "data");
  const fs::path alias = aliasFolder.path() / "data";
  const std::vector<uint8_t> profileBefore = ReadAll(folder_ / "Game.bin");
  config_->block.brightness ^= 1;  // a Save that went through would change the profile

  const fs::path targets[] = {
      data / "keymap.bin",
      data / "MacroDefine.bin",
      folder_ / "Game.bin",
      folder_ / "notes.txt",
      folder_ / "New one.bin",  // not there yet, but in Configure/
      data / "elsewhere" / ".." / "keymap.bin",
      data / "elsewhere" / "link.bin",
      data / "elsewhere" / "other name.bin",
      alias / "MacroDefine.bin",
      alias / "Configure" / "Game.bin",
  };
  for (const fs::path& target : targets) {
    const ProfileResult result = shelf_.Save(0, *config_, target);
    EXPECT_EQ(result.outcome, ProfileOutcome::WorkingFile) << target;
    EXPECT_EQ(result.file, target);
  }
  EXPECT_EQ(ReadAll(data / "keymap.bin"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(ReadAll(data / "MacroDefine.bin"), (std::vector<uint8_t>{4, 5, 6}));
  EXPECT_EQ(ReadAll(folder_ / "notes.txt"), std::vector<uint8_t>{7});
  EXPECT_EQ(ReadAll(folder_ / "Game.bin"), profileBefore);
  EXPECT_FALSE(fs::exists(folder_ / "New one.bin"));

  // Beside them under another name it is an export like any other.
  ASSERT_TRUE(shelf_.Save(0, *config_, data / "keymap copy.bin").ok());
  EXPECT_EQ(ReadAll(data / "keymap copy.bin"), LiveBytes());
}

TEST_F(ProfileShelfTest, LoadThatCannotStoreTheProfileLeavesTheLivePair) {
  Make({"Game"});
  const fs::path file = temp_.path() / "import.bin";
  WriteAll(file, PatternedProfile(sizeof(KeymapFile), 77));
  // A non-empty folder where the profile's file was cannot be replaced.
  fs::remove(folder_ / "Game.bin");
  fs::create_directories(folder_ / "Game.bin" / "inside");
  // Storing the profile fails because the non-empty directory cannot be replaced. Load then
  // reports FileFailed and does not keep the imported bytes in the live pair.
  EXPECT_EQ(shelf_.Load(0, file, *config_).outcome, ProfileOutcome::FileFailed);
  EXPECT_EQ(LiveBytes(), live_);
}

// LastProfile and NoSelection are decided without calling the confirmation, and asked counts the
// calls. A false answer gives Cancelled and leaves the file.
TEST_F(ProfileShelfTest, DeleteKeepsTheLastProfileAndAsksFirst) {
  Make({"Game"});
  int asked = 0;
  // The comma expression counts the call and then returns the answer.
  const auto yes = [&] { return ++asked, true; };
  const auto no = [&] { return ++asked, false; };
  EXPECT_EQ(shelf_.Delete(0, yes).outcome, ProfileOutcome::LastProfile);
  Make({"Work"});
  EXPECT_EQ(shelf_.Delete(std::nullopt, yes).outcome, ProfileOutcome::NoSelection);
  EXPECT_EQ(asked, 0);

  EXPECT_EQ(shelf_.Delete(1, no).outcome, ProfileOutcome::Cancelled);
  EXPECT_TRUE(fs::exists(folder_ / "Work.bin"));
  ASSERT_TRUE(shelf_.Delete(1, yes).ok());
  EXPECT_FALSE(fs::exists(folder_ / "Work.bin"));
  EXPECT_EQ(Names(), std::vector<std::u16string>{u"Game"});
  EXPECT_EQ(asked, 2);
}

TEST_F(ProfileShelfTest, DeleteOfAVanishedFileSucceedsAndAFailedOneIsReported) {
  Make({"a", "b", "c"});
  fs::remove(folder_ / "a.bin");
  // A file already gone counts as deleted, and its row goes.
  EXPECT_TRUE(shelf_.Delete(0, [] { return true; }).ok());
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"b", u"c"}));

  // Something that cannot be removed in one go: reported, and the list shows what is there.
  Make({"d"});
  fs::remove(folder_ / "d.bin");
  fs::create_directories(folder_ / "d.bin" / "inside");
  // With rows b, c and d, row 2 is d. Removing a non-empty directory fails, and the rows
  // afterwards list only b and c, because the directory is not a profile.
  const ProfileResult result = shelf_.Delete(2, [] { return true; });
  EXPECT_EQ(result.outcome, ProfileOutcome::FileFailed);
  EXPECT_EQ(result.file, folder_ / "d.bin");
  EXPECT_TRUE(fs::exists(folder_ / "d.bin" / "inside"));
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"b", u"c"}));
}

TEST_F(ProfileShelfTest, RenameMovesTheFileAndRefusesTakenOrEscapingNames) {
  Make({"Game", "Work"});
  const std::vector<uint8_t> game = ReadAll(folder_ / "Game.bin");
  const std::vector<uint8_t> work = ReadAll(folder_ / "Work.bin");

  const struct {
    std::u16string typed;
    ProfileOutcome outcome;
  } refused[] = {
      {u"Work", ProfileOutcome::NameTaken},   {u"Work.bin", ProfileOutcome::NameTaken},
      {u"", ProfileOutcome::BadName},         {u"../Game", ProfileOutcome::BadName},
      {u"sub/Game", ProfileOutcome::BadName}, {u"..", ProfileOutcome::BadName},
  };
  // Typed names lose one ".bin", so "Work.bin" is taken. Names that are empty or leave the folder
  // are BadName. No refusal moves or changes a file, and nothing appears outside Configure.
  for (const auto& c : refused) {
    EXPECT_EQ(shelf_.Rename(0, c.typed).outcome, c.outcome) << c.typed.size();
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Game", u"Work"}));
    EXPECT_EQ(ReadAll(folder_ / "Game.bin"), game);
    EXPECT_EQ(ReadAll(folder_ / "Work.bin"), work);
  }
  EXPECT_FALSE(fs::exists(temp_.path() / "Game.bin"));

  // "Zen.bin" becomes "Zen", and the rows re-sort after the move.
  ASSERT_TRUE(shelf_.Rename(0, u"Zen.bin").ok());
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Work", u"Zen"}));
  EXPECT_EQ(ReadAll(folder_ / "Zen.bin"), game);
  EXPECT_FALSE(fs::exists(folder_ / "Game.bin"));

  // Row 1 is now Zen, so renaming it to its own name succeeds and changes nothing.
  EXPECT_TRUE(shelf_.Rename(1, u"Zen").ok());
  EXPECT_EQ(ReadAll(folder_ / "Zen.bin"), game);
}

TEST_F(ProfileShelfTest, RenameThatFailsKeepsTheProfile) {
  Make({"Game"});
  const std::vector<uint8_t> game = ReadAll(folder_ / "Game.bin");
  // Longer than any file name may be.
  const ProfileResult result = shelf_.Rename(0, std::u16string(300, u'x'));
  // Three hundred characters exceed the file name limit, so the rename itself fails. FileFailed is
  // reported and the profile stays as it was.
  EXPECT_EQ(result.outcome, ProfileOutcome::FileFailed);
  EXPECT_EQ(ReadAll(folder_ / "Game.bin"), game);
  EXPECT_EQ(Names(), std::vector<std::u16string>{u"Game"});
}

}  // namespace
}  // namespace tarsel
