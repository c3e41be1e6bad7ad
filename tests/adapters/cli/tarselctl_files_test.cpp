// tarselctl's file commands run in-process: `assign` on keymap files read back with `show --json`,
// `macros` on libraries written by the macro library code, and refusals that leave files alone.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/tarselctl.h"
#include "config/keymap_file.h"
#include "factory_settings.h"
#include "macro/event_string.h"
#include "macro/macro_library.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;

// Exit code and captured streams of one in-process run; -1 until Run fills it.
struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

using testing::ReadAll;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Keys as they leave the factory: own entries, all enabled, no assignments.
std::unique_ptr<KeymapFile> FactoryKeymap() {
  // make_unique gives storage that is then zeroed whole, padding included, so the bytes written to
  // disk and compared later are deterministic.
  auto keymap = std::make_unique<KeymapFile>();
  std::memset(keymap.get(), 0, sizeof *keymap);
  keymap->block = FactorySettings();
  // Packed slots are overwritten and unpacked ones keep 0xAA;
  // MacroAssignmentPacksTheLibraryIntoTheSlots checks slot 3 against this fill.
  for (MacroSlot& slot : keymap->block.macroSlots) slot.fill(0xAA);  // to see which get packed
  return keymap;
}

// A macro written the way the recorder writes one.
void Record(MacroRecord& record, std::u16string_view name, uint16_t loops,
            const std::vector<std::pair<uint8_t, uint16_t>>& pressesAndDelays) {
  // Built once and shared by every call, so repeated recordings reuse the same labels.
  static const KeyLabels labels = KeyLabels::BuildKeyLabels();
  record.SetName(name);
  record.SetLoopCount(loops);
  EventStrings strings;
  std::size_t position = 0;
  // Each pair becomes two events at consecutive positions: flag false, then flag true, both with
  // the same delay. The macros output shows them as "dn" then "up", so one pair yields 2 events.
  for (const auto& [code, delay] : pressesAndDelays) {
    position = WriteEventAt(strings, position, labels, code, false, delay).next;
    position = WriteEventAt(strings, position, labels, code, true, delay).next;
  }
  record.deviceEvents = strings.device;
  record.displayEvents = strings.display;
}

class TarselctlFilesTest : public ::testing::Test {
 protected:
  // Each test starts with a fresh temporary folder holding a factory keymap named profile.bin.
  void SetUp() override {
    keymapFile_ = folder_.path() / "profile.bin";
    WriteKeymap(*FactoryKeymap());
  }

  // The program folder is folder/program, which is never created here; the refusal test checks it
  // still does not exist. No transport is given, so any command that reaches the keyboard cannot
  // succeed.
  Outcome Run(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    ToolEnvironment environment{folder_.path() / "program", {}, {}, out, err, {}, {}, {}, {}};
    environment.settingsFile = SettingsFilePath();
    Outcome outcome;
    outcome.exitCode = RunTarselctl(args, environment);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
  }
  fs::path SettingsFilePath() const { return folder_.path() / "config" / "Brenmor.conf"; }

  // Writes the struct's raw bytes, so a valid keymap file is exactly sizeof(KeymapFile) long.
  void WriteKeymap(const KeymapFile& keymap) {
    std::ofstream(keymapFile_, std::ios::binary)
        .write(reinterpret_cast<const char*>(&keymap), sizeof keymap);
  }

  // A wrong size is reported as a test failure, but the copy never exceeds the struct, so a longer
  // file cannot overrun it.
  std::unique_ptr<KeymapFile> ReadKeymap() {
    auto keymap = std::make_unique<KeymapFile>();
    const std::vector<uint8_t> bytes = ReadAll(keymapFile_);
    EXPECT_EQ(bytes.size(), sizeof *keymap);
    std::memcpy(keymap.get(), bytes.data(), std::min(bytes.size(), sizeof *keymap));
    return keymap;
  }

  // Three macros beside the keymap file, as the macro manager saves them.
  std::unique_ptr<MacroLibrary> WriteLibrary(const fs::path& folder) {
    // Records 0 to 2 are filled and the rest stay free; SaveMacroFile writes kMacroFileName into
    // folder, and the tests look for it there.
    auto library = std::make_unique<MacroLibrary>();
    Record(library->records[0], u"Macro_001", 300, {{0x41, 150}});
    Record(library->records[1], u"Fire", 1, {{0x20, 20}, {0x20, 500}});
    Record(library->records[2], u"Reload", 2, {{0x52, 1}});
    EXPECT_TRUE(SaveMacroFile(*library, folder).ok());
    return library;
  }

  // Every check of an assignment reads the file back through `show --json` rather than parsing the
  // bytes.
  std::string ShowJson() {
    const Outcome shown = Run({"show", keymapFile_.string(), "--json"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    return shown.out;
  }

  testing::TempFolder folder_;
  fs::path keymapFile_;
};

TEST_F(TarselctlFilesTest, AssignedKeysShowTheirEntryAndRecord) {
  // The space in the path shows that the startup path reaches the JSON verbatim.
  const std::string program = (folder_.path() / "games" / "run it.sh").string();
  WriteLibrary(folder_.path());
  struct Case {
    std::vector<std::string> assign;  // KEY KIND ...
    std::string keyJson;              // the key's line in show --json, from its label on
    std::string actionJson;           // its action record; empty when it has none
  } cases[] = {
      {{"Esc", "startup", program},
       R"("label": "Esc", "keyCode": 27, "entry": [10, 0, 27, 0], "default": false, "enabled": true)",
       R"({"record": 0, "label": "Esc", "keyCode": 27, "kind": "Startup", "path": ")" + program +
           R"(", "dataLength": 0, "code": [3, 0, 35, 2], "keys": []})"},
      // A onto its own key is no assignment at all.
      {{"a", "single", "A"},
       R"("label": "A", "keyCode": 65, "entry": [0, 0, 4, 0], "default": true)",
       ""},
      {{"F1", "single", "volume up"},
       R"("label": "F1", "keyCode": 112, "entry": [3, 0, 233, 0], "default": false)",
       R"("label": "F1", "keyCode": 112, "kind": "Single", "path": "", "dataLength": 1, "code": [175, 0, 0, 0], "keys": ["Volume UP"]})"},
      {{"0x71", "combine", "LCtrl", "LShift", "Esc"},
       R"("label": "F2", "keyCode": 113, "entry": [0, 224, 225, 41], "default": false)",
       R"("kind": "Combine", "path": "", "dataLength": 3, "code": [162, 160, 27, 0], "keys": ["LCtrl", "LShift", "Esc"]})"},
      {{"F3", "basic", "search"},
       R"("label": "F3", "keyCode": 114, "entry": [0, 227, 9, 0], "default": false)",
       R"("label": "F3", "keyCode": 114, "kind": "Basic", "path": "", "dataLength": 0, "code": [0, 227, 9, 0])"},
      {{"F4", "macro", "Reload"},
       R"("label": "F4", "keyCode": 115, "entry": [4, 1, 2, 0], "default": false)",
       R"("label": "F4", "keyCode": 115, "kind": "Macro", "path": "", "dataLength": 0, "code": [4, 1, 2, 0])"},
      {{"index:94", "open-folder", "/srv/music/"},
       R"("index": 94, "label": "Enter", "keyCode": 108, "entry": [10, 0, 108, 0])",
       R"("kind": "OpenFolder", "path": "/srv/music/")"},
      {{"F5", "disable"},
       R"("label": "F5", "keyCode": 116, "entry": [0, 0, 62, 0], "default": true, "enabled": false)",
       ""},
  };
  // All cases run in order against one file, so each assignment is applied on top of the earlier
  // ones.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assign[0] + " " + c.assign[1]);
    std::vector<std::string> args = {"assign", keymapFile_.string()};
    args.insert(args.end(), c.assign.begin(), c.assign.end());
    const Outcome assigned = Run(args);
    ASSERT_EQ(assigned.exitCode, 0) << assigned.err;
    // A successful assign prints exactly one summary line.
    EXPECT_EQ(std::count(assigned.out.begin(), assigned.out.end(), '\n'), 1) << assigned.out;
    const std::string json = ShowJson();
    EXPECT_TRUE(Has(json, c.keyJson)) << json;
    if (c.actionJson.empty()) {
      // Action lines carry the same label and key code as the key's line, then its kind.
      const std::string labelAndCode = c.keyJson.substr(0, c.keyJson.find(", \"entry\""));
      EXPECT_FALSE(Has(json, labelAndCode + R"(, "kind")")) << json;
    } else {
      EXPECT_TRUE(Has(json, c.actionJson)) << json;
    }
  }
  // Each assignment kept the earlier ones: the file was updated, not rewritten from scratch.
  const std::string json = ShowJson();
  // Esc and F1 were assigned first; finding them unchanged after every later case shows the file
  // was edited in place.
  EXPECT_TRUE(Has(json, R"("label": "Esc", "keyCode": 27, "entry": [10, 0, 27, 0])"));
  EXPECT_TRUE(Has(json, R"("label": "F1", "keyCode": 112, "entry": [3, 0, 233, 0])"));
}

// Disabling an assigned key keeps its entry, [10, 0, 117, 0], and only clears enabled. `default`
// then restores the factory entry [0, 0, 63, 0] and removes the OpenFile action record.
TEST_F(TarselctlFilesTest, DefaultGivesAnAssignedDisabledKeyBackItsOwnFunction) {
  ASSERT_EQ(Run({"assign", keymapFile_.string(), "F6", "open-file", "/tmp/notes.txt"}).exitCode, 0);
  ASSERT_EQ(Run({"assign", keymapFile_.string(), "F6", "disable"}).exitCode, 0);
  EXPECT_TRUE(Has(
      ShowJson(),
      R"("label": "F6", "keyCode": 117, "entry": [10, 0, 117, 0], "default": false, "enabled": false)"));

  const Outcome reset = Run({"assign", keymapFile_.string(), "F6", "default"});
  ASSERT_EQ(reset.exitCode, 0) << reset.err;
  // The summary prints the entry in hex: 63 is 0x3F, so the line reads [00 00 3F 00].
  EXPECT_EQ(reset.out, "F6: [00 00 3F 00] keys\n");
  const std::string json = ShowJson();
  EXPECT_TRUE(Has(
      json,
      R"("label": "F6", "keyCode": 117, "entry": [0, 0, 63, 0], "default": true, "enabled": true)"));
  EXPECT_FALSE(Has(json, R"("kind": "OpenFile")")) << json;

  // After `default`, disabling and then enabling the key leaves it at its factory entry.
  ASSERT_EQ(Run({"assign", keymapFile_.string(), "F6", "disable"}).exitCode, 0);
  ASSERT_EQ(Run({"assign", keymapFile_.string(), "F6", "enable"}).exitCode, 0);
  EXPECT_TRUE(Has(
      ShowJson(),
      R"("label": "F6", "keyCode": 117, "entry": [0, 0, 63, 0], "default": true, "enabled": true)"));
}

// SetUp writes no library beside the keymap, so macro slot 1 can only come from the --macros file.
TEST_F(TarselctlFilesTest, MacroAssignmentPacksTheLibraryIntoTheSlots) {
  // --macros names a library elsewhere; one beside the file would be ignored.
  const fs::path elsewhere = folder_.path() / "macros";
  fs::create_directories(elsewhere);
  const auto library = WriteLibrary(elsewhere);
  const Outcome assigned = Run({"assign", keymapFile_.string(), "G", "macro", "1", "--macros",
                                (elsewhere / kMacroFileName).string()});
  ASSERT_EQ(assigned.exitCode, 0) << assigned.err;
  // The third byte of the entry is the macro number: 1 here, and 2 for Reload in
  // AssignedKeysShowTheirEntryAndRecord.
  EXPECT_EQ(assigned.out, "G: [04 01 01 00] macro slot 1\n");
  const auto keymap = ReadKeymap();
  // Slots 0 to 2 must match PackMacroSlot of the library's three records.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(keymap->block.macroSlots[i], PackMacroSlot(library->records[i])) << i;
  }
  // 300 is 0x012C, so the slot begins 0x01 then 0x2C.
  EXPECT_EQ(keymap->block.macroSlots[0][0], 0x01);  // loop count 300, high byte first
  EXPECT_EQ(keymap->block.macroSlots[0][1], 0x2C);
  MacroSlot untouched;
  untouched.fill(0xAA);
  EXPECT_EQ(keymap->block.macroSlots[3], untouched);
  EXPECT_FALSE(fs::exists(folder_.path() / kMacroFileName));  // nothing created beside the file
}

// Every refused assign exits 1 with one error line and nothing on stdout, and leaves every file it
// touched byte for byte.
TEST_F(TarselctlFilesTest, RefusedAssignmentsLeaveTheFileByteForByte) {
  const fs::path other = folder_.path() / "elsewhere";
  fs::create_directories(other);
  WriteLibrary(folder_.path());
  const std::string file = keymapFile_.string();
  const std::string shortFile = (folder_.path() / "short.bin").string();
  // "not a keymap" is 12 bytes, which the wrong-size error and the final size check both expect.
  std::ofstream(shortFile) << "not a keymap";
  const std::string noLibraryFile = (other / "profile.bin").string();
  // A copy inside a folder with no library beside it, so macro 0 cannot be found there.
  fs::copy_file(keymapFile_, noLibraryFile);
  struct Case {
    std::vector<std::string> args;
    std::string errorPart;
  } cases[] = {
      {{file, "Knob", "default"}, "no key of the keyboard is named 'Knob'"},
      {{file, "Enter", "default"}, "'Enter' names several keys; give one of index:74, index:94"},
      {{file, "index:108", "default"}, "bad key index 'index:108'"},
      {{file, "Esc"}, "expects FILE KEY KIND"},
      {{file, "Esc", "toggle"}, "unknown kind 'toggle'"},
      {{file, "Esc", "single", "A", "B"}, "single takes one key"},
      {{file, "Esc", "combine", "A"}, "combine takes 2 or 3 keys"},
      {{file, "Esc", "combine", "A", "B", "C", "D"}, "combine takes 2 or 3 keys"},
      {{file, "Esc", "combine", "LCtrl", "Media"}, "'Media' is a media key"},
      {{file, "Esc", "combine", "LCtrl", "lctrl"}, "'lctrl' is named twice"},
      {{file, "Esc", "single", "MsLB"}, "'MsLB' is not a key of a keyboard"},
      {{file, "Esc", "single", "0x07"}, "'0x07' has no key usage"},
      {{file, "Esc", "single", "Enter"}, "give one of 0x0D, 0x6C"},
      {{file, "Esc", "basic", "搜索"}, "no basic function is named '搜索'"},
      {{file, "Esc", "macro", "3"}, "macro 3 cannot be assigned; the library offers macros 0 to 2"},
      {{file, "Esc", "macro", "Jump"}, "no macro is named 'Jump'"},
      {{noLibraryFile, "Esc", "macro", "0"}, "MacroDefine.bin: cannot open"},
      {{file, "Esc", "macro", "0", "--macros"}, "--macros takes one file"},
      {{file, "Esc", "startup", ""}, "empty path"},
      {{file, "Esc", "startup", "/" + std::string(255, 'x')}, "path longer than 255"},
      {{file, "Esc", "open-file", "/tmp/\xff.txt"}, "not valid UTF-8"},
      {{file, "Esc", "default", "now"}, "default takes nothing more"},
      {{shortFile, "Esc", "default"}, "wrong size, 12 bytes"},
      {{(folder_.path() / "missing.bin").string(), "Esc", "default"}, "cannot open"},
  };
  // Snapshot taken after all setup; every case must leave profile.bin equal to it.
  const std::vector<uint8_t> before = ReadAll(keymapFile_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errorPart);
    std::vector<std::string> args = {"assign"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(Has(outcome.err, c.errorPart)) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
    EXPECT_EQ(ReadAll(keymapFile_), before);
  }
  // None of the refusals may create a file: no keymap or library beside the files, and no program
  // folder.
  EXPECT_EQ(ReadAll(noLibraryFile), before);
  EXPECT_EQ(ReadAll(shortFile).size(), 12u);
  EXPECT_FALSE(fs::exists(folder_.path() / kKeymapFileName));
  EXPECT_FALSE(fs::exists(other / kMacroFileName));
  EXPECT_FALSE(fs::exists(folder_.path() / "program"));
}

// Record 1 sets flags to 1, which the output reports as "delays recorded". Record 2 stays free, so
// records 3 and 4 follow a free one and are shown with "no slot".
TEST_F(TarselctlFilesTest, MacrosDecodesALibraryWrittenByTheMacroCode) {
  auto library = std::make_unique<MacroLibrary>();
  Record(library->records[0], u"Macro_001", 300, {{0x41, 150}});
  Record(library->records[1], u"Grüße", 1, {{0xF0, 1000}});
  library->records[1].flags = 1;
  // A named record after a free one is shown, but it has no keyboard slot.
  Record(library->records[3], u"Stray", 5, {{0x42, 2}});
  // Strings out of step: the device string lost its last event.
  Record(library->records[4], u"Torn", 1, {{0x43, 2}});
  // Zeroing these two bytes of the device string breaks its agreement with the display string; the
  // output marks the record as inconsistent.
  library->records[4].deviceEvents[2] = 0;
  library->records[4].deviceEvents[3] = 0;
  ASSERT_TRUE(SaveMacroFile(*library, folder_.path()).ok());
  const std::string file = (folder_.path() / kMacroFileName).string();

  const Outcome text = Run({"macros", file});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_TRUE(Has(text.out,
                  "macro 0 \"Macro_001\": loop 300, 2 events, slot 0\n"
                  "  1 ms  A dn  (usage 0x04)\n"
                  "  150 ms  A up  (usage 0x04)\n"))
      << text.out;
  EXPECT_TRUE(Has(text.out,
                  "macro 1 \"Grüße\": loop 1, 2 events, slot 1, delays recorded\n"
                  "  1 ms  MsLB dn  (usage 0xF0)\n"
                  "  1000 ms  MsLB up  (usage 0xF0)\n"))
      << text.out;
  EXPECT_TRUE(Has(text.out, "macro 3 \"Stray\": loop 5, 2 events, no slot\n")) << text.out;
  EXPECT_TRUE(Has(text.out,
                  "macro 4 \"Torn\": loop 1, 2 events, no slot\n"
                  "  (the keyboard's events differ from these)\n"))
      << text.out;

  // The JSON form lists each record's events, and the C release in Torn carries a null usage.
  const Outcome json = Run({"macros", "--json", file});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_TRUE(Has(
      json.out,
      R"({"record": 0, "name": "Macro_001", "loopCount": 300, "delaysRecorded": false, "slot": 0, "consistent": true, "events": [)"
      "\n      "
      R"({"delay": 1, "action": "down", "key": "A", "keyCode": 65, "usage": 4},)"
      "\n      "
      R"({"delay": 150, "action": "up", "key": "A", "keyCode": 65, "usage": 4})"))
      << json.out;
  EXPECT_TRUE(
      Has(json.out, R"("name": "Stray", "loopCount": 5, "delaysRecorded": false, "slot": null)"));
  EXPECT_TRUE(Has(
      json.out,
      R"("name": "Torn", "loopCount": 1, "delaysRecorded": false, "slot": null, "consistent": false)"));
  EXPECT_TRUE(
      Has(json.out, R"({"delay": 2, "action": "up", "key": "C", "keyCode": 67, "usage": null})"));
}

TEST_F(TarselctlFilesTest, MacrosTakesFilesOfAnySizeUpToALibrary) {
  auto library = std::make_unique<MacroLibrary>();
  Record(library->records[0], u"First", 1, {{0x41, 1}});
  Record(library->records[1], u"Second", 1, {{0x42, 1}});
  ASSERT_TRUE(SaveMacroFile(*library, folder_.path()).ok());
  // A library of two records still fills the whole file, 169860 bytes; this size is the upper
  // limit the macros command accepts.
  const std::vector<uint8_t> whole = ReadAll(folder_.path() / kMacroFileName);
  ASSERT_EQ(whole.size(), 169860u);
  const fs::path file = folder_.path() / "part.bin";
  // Writes the first size bytes of the library and zero-pads anything past its end; only the
  // 169861 case is padded.
  auto write = [&](std::size_t size) {
    std::vector<uint8_t> bytes(whole.begin(), whole.begin() + std::min(size, whole.size()));
    bytes.resize(size, 0);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  write(0);
  EXPECT_EQ(Run({"macros", file.string()}).out, "no macros\n");
  EXPECT_EQ(Run({"macros", file.string(), "--json"}).out, "{\n  \"macros\": []\n}\n");
  // 1,000 bytes: record 0 whole, record 1 cut inside its name.
  write(1000);
  Outcome outcome = Run({"macros", file.string()});
  EXPECT_TRUE(Has(outcome.out, "macro 0 \"First\"")) << outcome.out;
  EXPECT_TRUE(Has(outcome.out, "macro 1 \"Second\": loop 0, 0 events")) << outcome.out;
  write(169860);
  EXPECT_TRUE(Has(Run({"macros", file.string()}).out, "macro 1 \"Second\": loop 1, 2 events"));
  // One byte more than a whole library is refused.
  write(169861);
  outcome = Run({"macros", file.string()});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_TRUE(Has(outcome.err, "not a macro library")) << outcome.err;
  outcome = Run({"macros", (folder_.path() / "missing.bin").string()});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_TRUE(Has(outcome.err, "cannot open")) << outcome.err;
}

TEST_F(TarselctlFilesTest, HelpNamesTheFileCommands) {
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(Has(help.out, "macros FILE [--json]"));
  EXPECT_TRUE(Has(help.out, "assign FILE KEY KIND"));
  EXPECT_TRUE(Has(help.out, "MacroDefine.bin beside FILE, or --macros LIBRARY"));
}

// With no Configure folder, the command prints nothing, exits 0, and creates nothing.
TEST_F(TarselctlFilesTest, ProfilesListsTheConfigureFolderInListOrder) {
  const fs::path configure = folder_.path() / "program" / "Configure";
  Outcome listed = Run({"profiles"});
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_EQ(listed.out, "");
  EXPECT_FALSE(fs::exists(configure));  // listing creates nothing

  fs::create_directories(configure);
  for (const char* name : {"work.bin", "Game.bin", "游戏.bin", "notes.txt"}) {
    // 10060 bytes is one of the two accepted profile sizes; notes.txt is skipped because only .bin
    // files are profiles.
    testing::WriteAll(configure / name, std::vector<uint8_t>(10060, 1));
  }
  listed = Run({"profiles"});
  EXPECT_EQ(listed.exitCode, 0);
  // Names appear without .bin in byte order: uppercase before lowercase, and UTF-8 names after
  // ASCII.
  EXPECT_EQ(listed.out, "Game\nwork\n游戏\n");
  EXPECT_EQ(Run({"profiles", "extra"}).exitCode, 1);
}

TEST_F(TarselctlFilesTest, ProfileAppsEditsTheListsAndProfilesShowsThem) {
  const fs::path configure = folder_.path() / "program" / "Configure";
  fs::create_directories(configure);
  for (const char* name : {"work.bin", "Game.bin"}) {
    testing::WriteAll(configure / name, std::vector<uint8_t>(10060, 1));
  }
  // Reads a file as text; comparing against "" treats a missing file and an empty one alike.
  const auto text = [](const fs::path& file) {
    const std::vector<uint8_t> bytes = ReadAll(file);
    return std::string(bytes.begin(), bytes.end());
  };
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string out, err;
    // Both lists are checked after every step, so a refusal that wrote anything would fail right
    // there.
    std::string gameApps, workApps;  // the lists afterwards ("" when there is no file)
  } steps[] = {
      {{"profile-apps", "Game", "add", "hl2_linux", " /usr/games/mame "},
       0,
       "",
       "",
       "hl2_linux\n/usr/games/mame\n",
       ""},
      {{"profile-apps", "work", "add", "hl2_linux", "emacs"},
       0,
       "",
       "tarselctl: 'hl2_linux' is also listed by 'Game', which comes first in name order and is "
       "the one applied\n",
       "hl2_linux\n/usr/games/mame\n",
       "hl2_linux\nemacs\n"},
      {{"profile-apps", "Game"},
       0,
       "hl2_linux\n/usr/games/mame\n",
       "",
       "hl2_linux\n/usr/games/mame\n",
       "hl2_linux\nemacs\n"},
      {{"profile-apps", "work", "remove", "hl2_linux", "vim"},
       0,
       "",
       "tarselctl: 'vim' was not listed by 'work'\n",
       "hl2_linux\n/usr/games/mame\n",
       "emacs\n"},
      {{"profile-apps", "work", "remove", "emacs"}, 0, "", "", "hl2_linux\n/usr/games/mame\n", ""},
      // Refusals write nothing.
      {{"profile-apps", "Game", "add", "ok", "bin/run"},
       1,
       "",
       "tarselctl: profile-apps: 'bin/run': an application is the file name of its executable or "
       "an absolute path\n",
       "hl2_linux\n/usr/games/mame\n",
       ""},
      {{"profile-apps", "Game", "add", "#x"},
       1,
       "",
       "tarselctl: profile-apps: '#x': an application name cannot start with '#'\n",
       "hl2_linux\n/usr/games/mame\n",
       ""},
      {{"profile-apps", "Missing", "add", "x"},
       1,
       "",
       "tarselctl: no profile 'Missing' in " + configure.string() + " (see tarselctl profiles)\n",
       "hl2_linux\n/usr/games/mame\n",
       ""},
      {{"profile-apps", "Game", "add"},
       1,
       "",
       "tarselctl: profile-apps: expects NAME [add APP... | remove APP...]\n",
       "hl2_linux\n/usr/games/mame\n",
       ""},
      {{"profile-apps", "Game", "list", "x"},
       1,
       "",
       "tarselctl: profile-apps: expects NAME [add APP... | remove APP...]\n",
       "hl2_linux\n/usr/games/mame\n",
       ""},
  };
  // Each profile's applications live in NAME.apps in the Configure folder, one per line, with
  // surrounding spaces trimmed. An add that another profile already lists, or a remove of
  // something not listed, only warns and exits 0.
  for (const auto& step : steps) {
    const Outcome outcome = Run(step.args);
    // Labels failures with the profile name and the verb.
    const std::string what = step.args[1] + " " + (step.args.size() > 2 ? step.args[2] : "");
    EXPECT_EQ(outcome.exitCode, step.exitCode) << what;
    EXPECT_EQ(outcome.out, step.out) << what;
    EXPECT_EQ(outcome.err, step.err) << what;
    EXPECT_EQ(fs::exists(configure / "Game.apps") ? text(configure / "Game.apps") : "",
              step.gameApps)
        << what;
    EXPECT_EQ(fs::exists(configure / "work.apps") ? text(configure / "work.apps") : "",
              step.workApps)
        << what;
  }

  // Each profile's applications after its name; two lists claiming one application are told.
  std::ofstream(configure / "work.apps") << "# by hand\nhl2_linux\n";
  const Outcome listed = Run({"profiles"});
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_EQ(listed.out, "Game\thl2_linux\t/usr/games/mame\nwork\thl2_linux\n");
  EXPECT_EQ(listed.err,
            "tarselctl: 'hl2_linux' is listed by 'Game' and 'work'; 'Game' comes first in name "
            "order and is the one applied\n");
}

// No settings file at first: status reads "off" and fallback reads "none" without creating one.
// Each change rewrites the file, and a refused step leaves it as it was.
TEST_F(TarselctlFilesTest, FollowFocusSetsTheWindowsSettingsBesideItsLanguage) {
  const fs::path configure = folder_.path() / "program" / "Configure";
  fs::create_directories(configure);
  // A profile name with a comma and a space, which is written quoted in the settings file.
  testing::WriteAll(configure / "Game, two.bin", std::vector<uint8_t>(10060, 1));
  const auto settings = [&] {
    const std::vector<uint8_t> bytes = ReadAll(SettingsFilePath());
    return std::string(bytes.begin(), bytes.end());
  };
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string settingsAfter;  // "" when the file is not there
  } steps[] = {
      {{"follow-focus", "status"}, 0, "off\n", ""},
      {{"follow-focus", "fallback"}, 0, "none\n", ""},
      {{"follow-focus", "on"}, 0, "", "[General]\nFollowFocus=true\n"},
      {{"follow-focus", "status"}, 0, "on\n", "[General]\nFollowFocus=true\n"},
      {{"follow-focus", "fallback", "Game, two"},
       0,
       "",
       "[General]\nFollowFocus=true\nFocusFallbackProfile=\"Game, two\"\n"},
      {{"follow-focus", "fallback"},
       0,
       "Game, two\n",
       "[General]\nFollowFocus=true\nFocusFallbackProfile=\"Game, two\"\n"},
      {{"follow-focus", "off"},
       0,
       "",
       "[General]\nFollowFocus=false\nFocusFallbackProfile=\"Game, two\"\n"},
      {{"follow-focus", "fallback", "none"},
       0,
       "",
       "[General]\nFollowFocus=false\nFocusFallbackProfile=\n"},
      {{"follow-focus", "fallback", "Missing"},
       1,
       "",
       "[General]\nFollowFocus=false\nFocusFallbackProfile=\n"},
      {{"follow-focus", "maybe"}, 1, "", "[General]\nFollowFocus=false\nFocusFallbackProfile=\n"},
      {{"follow-focus"}, 1, "", "[General]\nFollowFocus=false\nFocusFallbackProfile=\n"},
  };
  for (const auto& step : steps) {
    const Outcome outcome = Run(step.args);
    const std::string what = step.args.size() > 1 ? step.args[1] : "(none)";
    EXPECT_EQ(outcome.exitCode, step.exitCode) << what << outcome.err;
    EXPECT_EQ(outcome.out, step.out) << what;
    EXPECT_EQ(fs::exists(SettingsFilePath()) ? settings() : "", step.settingsAfter) << what;
  }

  // The window's own keys and groups stay as they were.
  std::ofstream(SettingsFilePath()) << "[General]\nLanguage=chinese\n\n[Window]\nx=1\n";
  EXPECT_EQ(Run({"follow-focus", "on"}).exitCode, 0);
  EXPECT_EQ(settings(), "[General]\nLanguage=chinese\nFollowFocus=true\n\n[Window]\nx=1\n");
  // A settings file that cannot be replaced is exit 5.
  fs::remove(SettingsFilePath());
  // A non-empty folder now stands at the settings path, so the file cannot be replaced and the
  // command exits 5.
  fs::create_directories(SettingsFilePath() / "in the way");
  EXPECT_EQ(Run({"follow-focus", "off"}).exitCode, 5);
}

// Run passes no transport, so each refusal must happen while the file is checked. Profile_1 is
// zero-filled at profile size and counts as empty; Stray has 500 bytes, a size no profile has.
TEST_F(TarselctlFilesTest, ApplyRefusesAProfileItCannotUseBeforeLookingForTheKeyboard) {
  // No transport is given: reaching the keyboard would throw.
  const fs::path configure = folder_.path() / "program" / "Configure";
  fs::create_directories(configure);
  testing::WriteAll(configure / "Profile_1.bin", std::vector<uint8_t>(10060, 0));
  testing::WriteAll(configure / "Stray.bin", std::vector<uint8_t>(500, 1));
  // Files of a configuration's size whose settings no keyboard has, as a profile and as a file.
  auto noisy = FactoryKeymap();
  // 0x2B is 43, which the expected message reports as outside 0-1.
  noisy->block.gameMode = 0x2B;
  testing::WriteAll(configure / "Noise.bin", SerializeKeymap(noisy->block, noisy->store));
  std::vector<uint8_t> noisyBlock = SerializeKeymap(noisy->block, noisy->store);
  // Cut down to the device block alone, the file still gets the same gameMode check.
  noisyBlock.resize(sizeof(DeviceStateBlock));
  const fs::path noisyBlockFile = folder_.path() / "noise-block.bin";
  testing::WriteAll(noisyBlockFile, noisyBlock);
  auto badKind = FactoryKeymap();
  // The expected message reports this kind as 8, outside the allowed 0-7 and 255.
  badKind->store.records[7].kind = KindDefault;
  const fs::path badKindFile = folder_.path() / "kind.bin";
  testing::WriteAll(badKindFile, SerializeKeymap(badKind->block, badKind->store));
  std::vector<uint8_t> random(sizeof(KeymapFile));
  // Deterministic filler bytes; the expected reportRate is read from this same buffer at the
  // field's offset, so the case does not depend on any particular byte value.
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = uint8_t(i * 2654435761u >> 13);
  const fs::path randomFile = folder_.path() / "random.bin";
  testing::WriteAll(randomFile, random);
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"apply", "--profile", "Profile_1"},
       "tarselctl: profile 'Profile_1' is empty: save a configuration into it first\n"},
      {{"apply", "--profile", "Missing"},
       "tarselctl: no profile 'Missing' in " + configure.string() + " (see tarselctl profiles)\n"},
      {{"apply", "--profile", "Stray"},
       "tarselctl: " + (configure / "Stray.bin").string() +
           ": not a profile (a profile has 10060 or 206920 bytes)\n"},
      {{"apply", "--profile"}, "tarselctl: apply: expects one keymap file or --profile NAME\n"},
      {{"apply", "--profile", "Noise"},
       "tarselctl: " + (configure / "Noise.bin").string() +
           ": not a configuration: gameMode is 43, outside 0-1\n"},
      {{"apply", noisyBlockFile.string()},
       "tarselctl: " + noisyBlockFile.string() +
           ": not a configuration: gameMode is 43, outside 0-1\n"},
      {{"apply", badKindFile.string()},
       "tarselctl: " + badKindFile.string() +
           ": not a configuration: kind of action record 7 is 8, outside 0-7, 255\n"},
      {{"apply", randomFile.string()},
       "tarselctl: " + randomFile.string() + ": not a configuration: reportRate is " +
           std::to_string(random[offsetof(DeviceStateBlock, reportRate)]) + ", outside 0-3\n"},
  };
  // Every case exits 1 with exactly the expected stderr text.
  for (const auto& c : cases) {
    const Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.exitCode, 1) << c.error;
    EXPECT_EQ(outcome.err, c.error);
  }
}

}  // namespace
}  // namespace tarsel
