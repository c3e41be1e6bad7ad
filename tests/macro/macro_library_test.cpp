// MacroDefine.bin, record fields, listing, slot packing and new names.
#include "macro/macro_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "macro/event_string.h"
#include "support/file_bytes.h"
#include "support/patterned_bytes.h"
#include "support/temp_folder.h"

namespace tarsel {
namespace {

using testing::GoldenBytes;
using testing::ReadAll;
using testing::TempFolder;
using testing::WriteAll;

// SetName stores the text as little-endian UTF-16, so 宏 (U+5B8F) puts 0x8F before 0x5B, and 'A'
// fills the next code unit with a zero high byte. A 400-character name is cut to 254 code units
// (508 bytes), and bytes 508 and 509 stay zero, so the cut name still ends in a terminator. An
// empty name leaves the record unnamed.
TEST(MacroRecord, NameIsLittleEndianUtf16CutToItsField) {
  MacroRecord record{};
  record.SetName(u"宏A");
  EXPECT_EQ(record.name[0], 0x8F);  // U+5B8F
  EXPECT_EQ(record.name[1], 0x5B);
  EXPECT_EQ(record.name[2], 'A');
  EXPECT_EQ(record.name[3], 0);
  EXPECT_EQ(record.Name(), u"宏A");
  EXPECT_TRUE(record.IsNamed());

  record.SetName(std::u16string(400, u'x'));
  EXPECT_EQ(record.Name(), std::u16string(254, u'x'));
  EXPECT_EQ(record.name[508], 0);
  EXPECT_EQ(record.name[509], 0);

  record.SetName(u"");
  EXPECT_FALSE(record.IsNamed());
}

// 300 is 0x012C, so the record holds 0x2C then 0x01. In the slot, bytes 0 and 1 carry the count
// high byte first, and the device events follow from byte 2, so deviceEvents[189] lands at
// slot[191].
TEST(MacroRecord, LoopCountIsLowByteFirstInTheRecordAndHighByteFirstInTheSlot) {
  MacroRecord record{};
  record.SetLoopCount(300);
  EXPECT_EQ(record.loopCount[0], 0x2C);
  EXPECT_EQ(record.loopCount[1], 0x01);
  record.flags = 1;
  record.deviceEvents[0] = 0x01;
  record.deviceEvents[1] = 0x04;
  record.deviceEvents[189] = 0x77;
  const MacroSlot slot = PackMacroSlot(record);
  EXPECT_EQ(slot[0], 0x01);
  EXPECT_EQ(slot[1], 0x2C);
  EXPECT_EQ(slot[2], 0x01);
  EXPECT_EQ(slot[3], 0x04);
  EXPECT_EQ(slot[191], 0x77);
}

// Each test gets its own temporary folder. The library lives on the heap because one object spans
// the whole macro file.
class MacroFileTest : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return MacroFilePath(folder_.path()); }
  TempFolder folder_;
  std::unique_ptr<MacroLibrary> library_ = std::make_unique<MacroLibrary>();
};

// With no file present, Load creates a file of 169860 zero bytes. It also clears the name placed
// in record 3 beforehand, so nothing already in memory survives a first start.
TEST_F(MacroFileTest, FirstStartCreatesAnEmptyLibraryFile) {
  library_->records[3].SetName(u"stale");
  EXPECT_EQ(LoadMacroFile(*library_, folder_.path()).outcome, MacroLoadOutcome::Created);
  const std::vector<uint8_t> file = ReadAll(File());
  EXPECT_EQ(file, std::vector<uint8_t>(169860, 0));
  EXPECT_TRUE(MacroNames(*library_).empty());
}

// Filling the library with 0xEE first makes any byte that Load leaves unwritten show up. Load
// copies min(size, library size) bytes and zeroes the rest: size 0 gives all zeros, 1000 fills the
// first 1000 bytes, and 200000 is cut to the library's size. Every length counts as Loaded, even
// an empty file.
TEST_F(MacroFileTest, FilesOfAnyLengthFillWhatTheyHoldAndTheRestIsZero) {
  for (std::size_t size : {0, 1000, 169860, 200000}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> file = testing::PatternedBytes(size, 1);
    WriteAll(File(), file);
    std::memset(library_.get(), 0xEE, sizeof(MacroLibrary));
    EXPECT_EQ(LoadMacroFile(*library_, folder_.path()).outcome, MacroLoadOutcome::Loaded);

    std::vector<uint8_t> expected(sizeof(MacroLibrary), 0);
    std::copy_n(file.begin(), std::min(size, expected.size()), expected.begin());
    EXPECT_EQ(testing::ObjectBytes(*library_), expected);
  }
}

// Save writes the library's raw object bytes unchanged, and loading them into a fresh library
// gives the same bytes back, including record 189.
TEST_F(MacroFileTest, SaveWritesTheWholeLibraryAndLoadReadsItBack) {
  library_->records[0].SetName(u"Macro_001");
  library_->records[0].SetLoopCount(999);
  library_->records[189].reserved = 0;
  library_->records[189].displayEvents[5] = 9;
  ASSERT_TRUE(SaveMacroFile(*library_, folder_.path()).ok());
  EXPECT_EQ(ReadAll(File()), testing::ObjectBytes(*library_));

  auto loaded = std::make_unique<MacroLibrary>();
  EXPECT_EQ(LoadMacroFile(*loaded, folder_.path()).outcome, MacroLoadOutcome::Loaded);
  EXPECT_EQ(testing::ObjectBytes(*loaded), testing::ObjectBytes(*library_));
}

// Two macros recorded the way the recorder writes them: tests/data/MacroDefine.bin.
void RecordGoldenMacros(MacroLibrary& library) {
  // The labels are built once and shared by every WriteEventAt call below.
  const KeyLabels labels = KeyLabels::BuildKeyLabels();
  struct Step {
    uint8_t keyCode;
    bool release;
    uint16_t delay;
  };
  // Each step is written at the position the previous write returned, so the events follow one
  // another in one EventStrings. Both its device and display strings are then copied into the
  // record.
  auto record = [&](MacroRecord& macro, std::u16string_view name, uint16_t loops,
                    std::initializer_list<Step> steps) {
    macro.SetName(name);
    macro.SetLoopCount(loops);
    EventStrings strings;
    std::size_t position = 0;
    for (const Step& step : steps) {
      position =
          WriteEventAt(strings, position, labels, step.keyCode, step.release, step.delay).next;
    }
    macro.deviceEvents = strings.device;
    macro.displayEvents = strings.display;
  };
  record(library.records[0], u"Macro_001", 300, {{0x41, false, 0}, {0x41, true, 150}});
  library.records[0].flags = 1;
  // The delays 126 and 127 sit on either side of the short form: the golden test finds the 127 ms
  // release decoding to 4 bytes.
  record(library.records[1], u"宏A", 1,
         {{0xA2, false, 40},
          {0x43, false, 126},
          {0x43, true, 127},
          {0xA2, true, 20},
          {0xF0, false, 1}});
}

// The round trip runs both ways. The recorded library must save to exactly the golden file, and
// the golden file must load back to the same names, loop count and events, with record 0 packing
// to the golden slot.
TEST_F(MacroFileTest, RecordedMacrosGiveTheGoldenFileAndItsPackedSlot) {
  RecordGoldenMacros(*library_);
  ASSERT_TRUE(SaveMacroFile(*library_, folder_.path()).ok());
  EXPECT_EQ(ReadAll(File()), GoldenBytes("MacroDefine.bin"));

  WriteAll(File(), GoldenBytes("MacroDefine.bin"));
  auto loaded = std::make_unique<MacroLibrary>();
  ASSERT_EQ(LoadMacroFile(*loaded, folder_.path()).outcome, MacroLoadOutcome::Loaded);
  EXPECT_EQ(MacroNames(*loaded), (std::vector<std::u16string>{u"Macro_001", u"宏A"}));
  EXPECT_EQ(loaded->records[0].LoopCount(), 300);
  const std::vector<MacroEvent> events = DecodeEvents(loaded->records[1].displayEvents);
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[2].delay, 127);
  EXPECT_EQ(events[2].length, 4u);
  EXPECT_TRUE(events[2].release);

  const MacroSlot slot = PackMacroSlot(loaded->records[0]);
  EXPECT_EQ(std::vector<uint8_t>(slot.begin(), slot.end()), GoldenBytes("macro_slot.bin"));
}

TEST_F(MacroFileTest, FailedSaveKeepsThePreviousFile) {
  const std::vector<uint8_t> previous = testing::PatternedBytes(169860, 1);
  WriteAll(File(), previous);
  // The target folder does not exist, so opening the file fails before anything is replaced.
  const FileStatus missingFolder = SaveMacroFile(*library_, folder_.path() / "gone/");
  EXPECT_EQ(missingFolder.error, FileError::CannotOpen);

  TempFolder other;
  // A directory standing at the file's path makes the replace step fail, and that directory is
  // left as it was.
  std::filesystem::create_directories(MacroFilePath(other.path()) / "inside");
  EXPECT_EQ(SaveMacroFile(*library_, other.path()).error, FileError::CannotReplace);
  EXPECT_TRUE(std::filesystem::is_directory(MacroFilePath(other.path())));
  EXPECT_EQ(ReadAll(File()), previous);
}

TEST_F(MacroFileTest, AnUnreadableFileIsReportedAndNotReplaced) {
  // A directory at the file's path cannot be read. Unlike a missing file, this gives NotLoaded
  // with a failing status, and no new file is created over it.
  std::filesystem::create_directories(File() / "inside");
  const MacroLoadResult result = LoadMacroFile(*library_, folder_.path());
  EXPECT_EQ(result.outcome, MacroLoadOutcome::NotLoaded);
  EXPECT_FALSE(result.status.ok());
  EXPECT_TRUE(std::filesystem::exists(File() / "inside"));
}

TEST(MacroSlots, ListingAndPackingStopAtTheFirstFreeRecord) {
  auto library = std::make_unique<MacroLibrary>();
  library->records[0].SetName(u"one");
  library->records[0].SetLoopCount(2);
  library->records[1].SetName(u"two");
  library->records[1].deviceEvents[0] = 0x42;
  library->records[3].SetName(u"after a gap");  // not offered, not packed
  auto block = std::make_unique<DeviceStateBlock>();
  // Pre-filling every slot with 0xAA shows which slots packing writes.
  for (MacroSlot& slot : block->macroSlots) slot.fill(0xAA);

  EXPECT_EQ(MacroNames(*library), (std::vector<std::u16string>{u"one", u"two"}));
  // Record 2 has no name, so listing and packing stop there and record 3 is never reached. Packing
  // returns how many slots it wrote.
  EXPECT_EQ(PackMacroSlots(*library, *block), 2u);
  EXPECT_EQ(block->macroSlots[0], PackMacroSlot(library->records[0]));
  EXPECT_EQ(block->macroSlots[1][2], 0x42);
  MacroSlot untouched;
  untouched.fill(0xAA);
  EXPECT_EQ(block->macroSlots[2], untouched);
  EXPECT_EQ(block->macroSlots[3], untouched);
}

TEST(MacroSlots, PackingStopsAtTheKeyboardsThirtyTwoSlots) {
  auto library = std::make_unique<MacroLibrary>();
  // Each name is "m" plus a distinct letter, so all 40 records are named. The returned count still
  // stops at 32.
  for (std::size_t i = 0; i < 40; ++i)
    library->records[i].SetName(u"m" + std::u16string(1, u'A' + i));
  auto block = std::make_unique<DeviceStateBlock>();
  EXPECT_EQ(PackMacroSlots(*library, *block), 32u);
}

// The lowest free number wins, and names not in the Macro_NNN form, such as "renamed", take no
// number. Once 001 through 098 are taken, the next name is "Macro_99", with no zero padding.
TEST(NewMacroName, TakesTheFirstNumberNotInTheList) {
  EXPECT_EQ(NewMacroName({}), u"Macro_001");
  std::vector<std::u16string> names = {u"Macro_001", u"renamed", u"Macro_003"};
  EXPECT_EQ(NewMacroName(names), u"Macro_002");
  names = {};
  for (int n = 1; n <= 98; ++n) names.push_back(NewMacroName(names));
  EXPECT_EQ(names[8], u"Macro_009");
  EXPECT_EQ(names[9], u"Macro_010");
  EXPECT_EQ(names[97], u"Macro_098");
  EXPECT_EQ(NewMacroName(names), u"Macro_99");
}

}  // namespace
}  // namespace tarsel
