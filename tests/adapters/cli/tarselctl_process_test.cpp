// tarselctl as a user runs it: a separate process against the simulator, judged by its exit code,
// its output and the simulator's log.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "config/action_store.h"
#include "config/configuration.h"
#include "config/keymap_file.h"
#include "device/device_regions.h"
#include "support/file_bytes.h"
#include "support/json_reader.h"
#include "support/kbdsim_process.h"
#include "support/lock_holder.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::KbdsimProcess;
using testing::LoggedReport;
using testing::SimFolder;

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class TarselctlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    programFolder_ = folder_.Root() / "program";
    fs::create_directories(programFolder_);
  }

  // Most tests give up on a missing acknowledgement sooner than a user's run would; with
  // userTimings the run keeps the time-outs it has without options. Runs at the same time have
  // their own output files, named by run.
  std::unique_ptr<ChildProcess> Start(std::vector<std::string> args, bool userTimings = false,
                                      const std::string& run = "") {
    if (!userTimings) args.insert(args.begin(), {"--ack-timeout-ms", "300"});
    args.insert(args.begin(), {TARSELCTL, "--program-folder", programFolder_.string()});
    auto process = std::make_unique<ChildProcess>();
    EXPECT_TRUE(process->Spawn(args, {{}, OutPath(run), ErrPath(run)}));
    return process;
  }

  Outcome Finish(ChildProcess& process, const std::string& run = "") {
    Outcome outcome;
    // Generous: only a bound against a hang on a loaded machine.
    outcome.exitCode = process.WaitExit(std::chrono::seconds(60)).value_or(-1);
    outcome.out = testing::ReadText(OutPath(run));
    outcome.err = testing::ReadText(ErrPath(run));
    return outcome;
  }

  Outcome Run(std::vector<std::string> args, bool userTimings = false) {
    return Finish(*Start(std::move(args), userTimings));
  }

  void StartSim(std::vector<std::string> options = {}) {
    sim_ = std::make_unique<KbdsimProcess>(folder_.Discovery(), folder_.Root() / "sim.log",
                                           std::move(options));
    ASSERT_TRUE(sim_->Ready());
  }

  fs::path OutPath(const std::string& run = "") const { return folder_.Root() / (run + "out.txt"); }
  fs::path ErrPath(const std::string& run = "") const { return folder_.Root() / (run + "err.txt"); }
  // Where the simulated keyboard's lock is taken.
  fs::path LockFile() const { return folder_.Discovery() / "keyboard.lock"; }

  SimFolder folder_;
  fs::path programFolder_;
  std::unique_ptr<KbdsimProcess> sim_;
};

TEST_F(TarselctlTest, WithoutKeyboardEveryDeviceCommandSaysSo) {
  for (auto args :
       std::vector<std::vector<std::string>>{{"list"}, {"read"}, {"set", "brightness", "3"}}) {
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.exitCode, 2) << args[0];
    EXPECT_EQ(outcome.err, "tarselctl: no keyboard found\n") << args[0];
  }
}

// The JSON a script reads names the simulated keyboard the same way as the text: its two
// interfaces, opened, and its firmware version.
TEST_F(TarselctlTest, ListAsJsonNamesTheKeyboardAndItsFirmware) {
  StartSim();
  const Outcome text = Run({"list"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  const Outcome json = Run({"list", "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto parsed = testing::ParseJson(json.out);
  ASSERT_TRUE(parsed.ok()) << parsed.error << "\n" << json.out;
  ASSERT_EQ(parsed.value["keyboards"].Items().size(), 1u);
  const testing::JsonValue& keyboard = parsed.value["keyboards"][0];
  EXPECT_EQ(keyboard["access"].Text(), "open");
  EXPECT_TRUE(keyboard["problem"].IsNull());
  for (const char* field : {"commandInterface", "eventInterface", "firmware"}) {
    ASSERT_FALSE(keyboard[field].IsNull()) << field;
  }
  EXPECT_NE(text.out.find("  command interface: " + keyboard["commandInterface"].Text() + "\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("  event interface: " + keyboard["eventInterface"].Text() + "\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("  firmware: " + keyboard["firmware"].Text() + "\n"), std::string::npos)
      << text.out;
}

TEST_F(TarselctlTest, BadInputIsRefusedWithOneLineAndTouchesNothing) {
  StartSim();
  const fs::path shortFile = folder_.Root() / "short.bin";
  std::ofstream(shortFile) << "not a keymap";
  struct Case {
    std::vector<std::string> args;
    std::string errorPart;
  } cases[] = {
      {{"frob"}, "unknown command 'frob'"},
      {{"--verbose", "x", "list"}, "unknown option '--verbose'"},
      {{"set", "brightness", "51"}, "bad value '51' for brightness"},
      {{"set", "effect", "7"}, "bad value '7' for effect"},
      {{"set", "palette", "8", "#000000"}, "bad value '8' for palette"},
      {{"set", "palette", "2", "#00000G"}, "bad colour '#00000G'"},
      {{"set", "speed"}, "speed needs a value"},
      {{"set", "brightness", "10", "volume", "3"}, "unknown setting 'volume'"},
      {{"show", (folder_.Root() / "missing.bin").string()}, "missing.bin: cannot open"},
      {{"show", shortFile.string()}, "wrong size, 12 bytes"},
      {{"apply", shortFile.string()}, "wrong size, 12 bytes"},
      {{"read", "-o", (folder_.Root() / "no folder" / "k.bin").string()}, "read: no folder"},
      {{"--wait", "-1", "read"}, "--wait: expects 0 to 3600 seconds"},
      {{"--wait", "3601", "read"}, "--wait: expects 0 to 3600 seconds"},
      {{"--wait", "1.5", "read"}, "--wait: expects 0 to 3600 seconds"},
      {{"--wait", "", "read"}, "--wait: expects 0 to 3600 seconds"},
      {{"--wait", "ten", "read"}, "--wait: expects 0 to 3600 seconds"},
      {{"read", "--wait", "2"}, "read: unexpected argument '--wait'"},
      {{"--wait"}, "--wait needs a value"},
      // What the user typed comes back escaped, so a message stays on its one line and cannot
      // drive the terminal.
      {{"set", "brightness", "5\n0"}, "bad value '5\\n0' for brightness"},
      {{"frob\x1b[2J\r"}, "unknown command 'frob\\x1B[2J\\r'"},
      {{"show", (folder_.Root() / "two\nlines.bin").string()}, "two\\nlines.bin: cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find(c.errorPart), std::string::npos) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  }
  EXPECT_TRUE(sim_->Log().empty());  // nothing reached the keyboard
  EXPECT_FALSE(fs::exists(folder_.Root() / "no folder"));
  EXPECT_TRUE(fs::is_empty(programFolder_));
}

TEST_F(TarselctlTest, ReadShowSetAndApplyRoundTrip) {
  StartSim();
  const fs::path saved = folder_.Root() / "keyboard.bin";
  ASSERT_EQ(Run({"read", "-o", saved.string()}).exitCode, 0);
  EXPECT_EQ(fs::file_size(saved), sizeof(KeymapFile));

  Outcome shown = Run({"show", saved.string(), "--json"});
  ASSERT_EQ(shown.exitCode, 0);
  EXPECT_NE(shown.out.find("\"brightness\": 50"), std::string::npos);
  EXPECT_NE(shown.out.find("\"label\": \"Esc\""), std::string::npos);

  // One lighting value: a single SetLighting phase 2 after the read, then the lighting read back.
  const std::vector<std::vector<uint8_t>> lightingOnly = {
      {0x81, 0, 0}, {0x08, 2, 1}, {0x88, 0, 0}};  // end of the read, lighting, read-back
  std::size_t before = sim_->Log().size();
  ASSERT_EQ(Run({"set", "brightness", "20"}).exitCode, 0);
  auto sets = sim_->FeatureSets(before);
  ASSERT_GE(sets.size(), 3u);
  EXPECT_EQ(std::vector(sets.end() - 3, sets.end()), lightingOnly);

  // Applying the earlier file puts the brightness back, again with phase 2 alone.
  before = sim_->Log().size();
  const Outcome applied = Run({"apply", saved.string()});
  EXPECT_EQ(applied.exitCode, 0) << applied.err;
  sets = sim_->FeatureSets(before);
  ASSERT_GE(sets.size(), 3u);
  EXPECT_EQ(std::vector(sets.end() - 3, sets.end()), lightingOnly);
  Outcome reread = Run({"read"});
  EXPECT_NE(reread.out.find("brightness 50"), std::string::npos);
}

// A file that differs from the factory settings in every kind of region, applied as a new user
// would, without timing options: every region is sent, acknowledged and held by the keyboard.
TEST_F(TarselctlTest, AFileDifferingEverywhereIsAppliedWhole) {
  StartSim();
  const fs::path golden = fs::path(TARSEL_TEST_DATA_DIR) / "keymap.bin";
  const Outcome applied = Run({"apply", golden.string()}, true);
  EXPECT_EQ(applied.exitCode, 0) << applied.err;
  EXPECT_EQ(applied.err, "");

  const fs::path held = folder_.Root() / "held.bin";
  ASSERT_EQ(Run({"read", "-o", held.string()}, true).exitCode, 0);
  auto expected = std::make_unique<Configuration>();
  auto actual = std::make_unique<Configuration>();
  ParseKeymapBytes(testing::ReadAll(golden), expected->block, expected->store, false);
  ParseKeymapBytes(testing::ReadAll(held), actual->block, actual->store, false);
  std::string differing;
  for (const Region& region : ChangedRegions(actual->block, expected->block)) {
    differing += RegionName(region) + "; ";
  }
  EXPECT_EQ(differing, "");
  EXPECT_EQ(actual->block.winLock, expected->block.winLock);
  // A second run finds nothing left to send.
  const Outcome again = Run({"apply", golden.string()}, true);
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.err, "tarselctl: the keyboard already holds this configuration\n");
}

TEST_F(TarselctlTest, ApplyProfileWritesWhatDiffersAndRefusesAnEmptyOne) {
  StartSim();
  const fs::path configure = programFolder_ / "Configure";
  fs::create_directories(configure);
  ASSERT_EQ(Run({"read", "-o", (configure / "Game.bin").string()}).exitCode, 0);
  std::ofstream(configure / "Profile_1.bin", std::ios::binary)
      << std::string(sizeof(DeviceStateBlock), '\0');
  ASSERT_EQ(Run({"set", "brightness", "20"}).exitCode, 0);

  std::size_t before = sim_->Log().size();
  const Outcome refused = Run({"apply", "--profile", "Profile_1"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("save a configuration into it first"), std::string::npos);
  EXPECT_EQ(sim_->Log().size(), before);  // the keyboard was not touched

  const Outcome applied = Run({"apply", "--profile", "Game"});
  EXPECT_EQ(applied.exitCode, 0) << applied.err;
  const auto sets = sim_->FeatureSets(before);
  ASSERT_GE(sets.size(), 3u);
  // The lighting alone after the read, then read back.
  EXPECT_EQ(std::vector(sets.end() - 3, sets.end()),
            (std::vector<std::vector<uint8_t>>{{0x81, 0, 0}, {0x08, 2, 1}, {0x88, 0, 0}}));
  EXPECT_NE(Run({"read"}).out.find("brightness 50"), std::string::npos);
}

// A profile without key assignments (the block alone) is applied by file as by name: the keyboard
// takes its configuration, and keymap.bin keeps the assignments the program has, as the window's
// Load does.
TEST_F(TarselctlTest, AProfileWithoutAssignmentsIsAppliedByFileAsByName) {
  StartSim();
  const fs::path keymap = programFolder_ / "keymap.bin";
  const fs::path programs = folder_.Root() / "programs.bin";
  ASSERT_EQ(Run({"read", "-o", programs.string()}).exitCode, 0);
  ASSERT_EQ(Run({"assign", programs.string(), "F1", "open-file", "/usr/bin/true"}).exitCode, 0);
  std::vector<uint8_t> profile = testing::ReadAll(programs);
  profile[offsetof(DeviceStateBlock, brightness)] = 20;
  profile.resize(sizeof(DeviceStateBlock));
  const fs::path configure = programFolder_ / "Configure";
  fs::create_directories(configure);
  testing::WriteAll(configure / "Dim.bin", profile);

  for (auto args : std::vector<std::vector<std::string>>{
           {"apply", (configure / "Dim.bin").string()}, {"apply", "--profile", "Dim"}}) {
    SCOPED_TRACE(args[1]);
    ASSERT_EQ(Run({"set", "brightness", "50"}).exitCode, 0);
    fs::copy_file(programs, keymap, fs::copy_options::overwrite_existing);
    const Outcome applied = Run(args);
    EXPECT_EQ(applied.exitCode, 0) << applied.err;
    EXPECT_NE(Run({"read"}).out.find("brightness 20"), std::string::npos);
    auto expected = std::make_unique<Configuration>();
    ParseKeymapBytes(testing::ReadAll(programs), expected->block, expected->store, false);
    ParseKeymapBytes(profile, expected->block, expected->store, false);
    ResetKeyCodes(expected->store);
    auto stored = std::make_unique<Configuration>();
    ParseKeymapBytes(testing::ReadAll(keymap), stored->block, stored->store, false);
    EXPECT_EQ(std::memcmp(&stored->block, &expected->block, sizeof(DeviceStateBlock)), 0);
    EXPECT_EQ(std::memcmp(&stored->store, &expected->store, sizeof(ActionStore)), 0)
        << "the program's assignments were not kept";
  }
}

// The program launches the host actions bound to keys from keymap.bin in its data folder, so an
// applied file's assignments belong there once the keyboard holds the file's configuration, also
// when the keyboard already held it. A keymap.bin the file system refuses is its own failure.
TEST_F(TarselctlTest, ApplyKeepsTheFilesHostActionsWhereTheProgramLooksForThem) {
  StartSim();
  const fs::path file = folder_.Root() / "actions.bin";
  ASSERT_EQ(Run({"read", "-o", file.string()}).exitCode, 0);
  ASSERT_EQ(Run({"assign", file.string(), "F1", "open-file", "/usr/bin/true"}).exitCode, 0);
  auto expected = std::make_unique<KeymapFile>();
  ParseKeymapBytes(testing::ReadAll(file), expected->block, expected->store, false);
  ResetKeyCodes(expected->store);  // stamped as when the program loads a file

  // The program's own keymap.bin, from before: another key opens another file.
  auto old = std::make_unique<KeymapFile>();
  std::memset(old.get(), 0, sizeof *old);
  old->store.records[200].keyCode = 0x70;
  old->store.records[200].kind = KindOpenFile;
  old->store.records[200].path[0] = '/';
  const fs::path keymap = programFolder_ / "keymap.bin";
  const auto writeOld = [&] {
    std::ofstream(keymap, std::ios::binary)
        .write(reinterpret_cast<const char*>(old.get()), sizeof *old);
  };

  // The first apply sends the key's new entry; the second finds the keyboard holding it already.
  for (const std::string_view round : {"changed", "unchanged"}) {
    SCOPED_TRACE(round);
    writeOld();
    const Outcome applied = Run({"apply", file.string()});
    EXPECT_EQ(applied.exitCode, 0) << applied.err;
    auto stored = std::make_unique<Configuration>();
    ASSERT_EQ(LoadKeymapAtStartup(*stored, programFolder_).outcome, KeymapLoadOutcome::Loaded);
    EXPECT_EQ(std::memcmp(&stored->store, &expected->store, sizeof(ActionStore)), 0);
    EXPECT_EQ(std::memcmp(&stored->block, &expected->block, sizeof(DeviceStateBlock)), 0);
  }

  // The keyboard takes the configuration, the file system refuses keymap.bin.
  ASSERT_EQ(Run({"set", "brightness", "20"}).exitCode, 0);
  fs::remove(keymap);
  fs::create_directory(keymap);
  const Outcome refused = Run({"apply", file.string()});
  EXPECT_EQ(refused.exitCode, 5);
  EXPECT_NE(refused.err.find("the file system refused " + keymap.string()), std::string::npos)
      << refused.err;
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
  EXPECT_NE(Run({"read"}).out.find("brightness 50"), std::string::npos);
}

// The keyboard acknowledges no lighting change: reading the lighting back is what confirms it.
TEST_F(TarselctlTest, ALightingChangeThatCannotBeReadBackIsNotConfirmed) {
  StartSim();
  const fs::path saved = folder_.Root() / "dimmed.bin";
  ASSERT_EQ(Run({"set", "brightness", "20"}).exitCode, 0);
  ASSERT_EQ(Run({"read", "-o", saved.string()}).exitCode, 0);
  // How many reports the first run sent up to and including its lighting command.
  std::size_t perRun = 0;
  for (const LoggedReport& report : sim_->Log()) {
    if (report.kind == "page-read" || report.kind == "event") continue;  // not from the host
    ++perRun;
    if (report.kind == "feature-set" && report.bytes[1] == 0x08 && report.bytes[2] == 2) break;
  }
  ASSERT_GT(perRun, 0u);

  // Keyboards that take the lighting command and then answer nothing more.
  for (auto args : std::vector<std::vector<std::string>>{{"set", "brightness", "20"},
                                                         {"apply", saved.string()}}) {
    SCOPED_TRACE(args[0]);
    sim_.reset();
    StartSim({"--stall-after", std::to_string(perRun)});
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.err, "tarselctl: the keyboard did not confirm: lighting\n");
    const auto sets = sim_->FeatureSets();
    EXPECT_NE(std::find(sets.begin(), sets.end(), std::vector<uint8_t>{0x08, 2, 1}), sets.end())
        << "the lighting went out";
    EXPECT_FALSE(fs::exists(programFolder_ / "keymap.bin")) << "stored what was not confirmed";
  }
}

// A keyboard unplugged after the read, in the middle of the write, stopped answering: that is
// exit 4 and a message saying it went away, not a write it declined to confirm.
TEST_F(TarselctlTest, AWriteCutByAnUnplugSaysTheKeyboardWentAway) {
  StartSim();
  const fs::path file = folder_.Root() / "game.bin";
  ASSERT_EQ(Run({"read", "-o", file.string()}).exitCode, 0);
  std::size_t readReports = 0;
  for (const LoggedReport& report : sim_->Log()) {
    readReports += report.kind != "page-read" && report.kind != "event";  // from the host
  }
  // Game mode the other way round, by setting and by file.
  std::vector<uint8_t> bytes = testing::ReadAll(file);
  uint8_t& gameMode = bytes[offsetof(DeviceStateBlock, gameMode)];
  const std::string other = gameMode ? "off" : "on";
  gameMode ^= 1;
  testing::WriteAll(file, bytes);

  // Each keyboard takes the read and the opening lighting command, then leaves the bus.
  for (auto args : std::vector<std::vector<std::string>>{{"set", "game-mode", other},
                                                         {"apply", file.string()}}) {
    SCOPED_TRACE(args[0]);
    sim_.reset();
    StartSim({"--exit-after", std::to_string(readReports + 1)});
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.exitCode, 4);
    EXPECT_EQ(outcome.err,
              "tarselctl: the keyboard went away during the write; not stored: game mode\n");
    EXPECT_FALSE(fs::exists(programFolder_ / "keymap.bin")) << "stored what was not confirmed";
  }
}


// The lock is held from the read to the last write, so the second command reads what the first
// wrote: both settings share the keyboard's lighting command, and neither undoes the other.
TEST_F(TarselctlTest, TwoCommandsAtOnceBothSucceedOneAfterTheOther) {
  StartSim();
  for (const auto& [brightness, speed] : {std::pair{"20", "3"}, std::pair{"30", "6"}}) {
    SCOPED_TRACE(brightness);
    const auto first = Start({"set", "brightness", brightness}, false, "first-");
    const auto second = Start({"set", "speed", speed}, false, "second-");
    for (const auto& [process, run] :
         {std::pair{first.get(), "first-"}, std::pair{second.get(), "second-"}}) {
      const Outcome outcome = Finish(*process, run);
      EXPECT_EQ(outcome.exitCode, 0) << run << outcome.err;
      EXPECT_EQ(outcome.err, "") << run;
    }
    const Outcome read = Run({"read"});
    EXPECT_NE(read.out.find(std::string("brightness ") + brightness + ","), std::string::npos)
        << read.out;
    EXPECT_NE(read.out.find(std::string("speed ") + speed + ","), std::string::npos) << read.out;
  }
}

// Another process holds the keyboard: past the wait the command says who and leaves the keyboard
// alone; within the wait it runs once the holder lets go.
TEST_F(TarselctlTest, AKeyboardInUseIsWaitedForAndPastTheWaitItsHolderIsNamed) {
  StartSim();
  auto holder = std::make_unique<testing::LockHolder>(LockFile(), "lock-holder");
  ASSERT_TRUE(holder->Held());
  const std::string inUse = "tarselctl: keyboard in use by lock-holder (pid " +
                            std::to_string(holder->Pid()) +
                            "); try again when it is done, or give --wait SECONDS\n";
  for (auto args : std::vector<std::vector<std::string>>{
           {"--wait", "0", "set", "brightness", "10"},
           {"--wait", "0", "read"},
           {"--wait", "0", "apply", (fs::path(TARSEL_TEST_DATA_DIR) / "keymap.bin").string()},
           {"--wait", "1", "set", "brightness", "10"}}) {
    SCOPED_TRACE(args[2]);
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.exitCode, 7);
    EXPECT_EQ(outcome.err, inUse);
    EXPECT_EQ(outcome.out, "");
  }
  // list still lists the keyboard it found, and says why it has no firmware version.
  const Outcome listed = Run({"--wait", "0", "list", "--json"});
  EXPECT_EQ(listed.exitCode, 7);
  EXPECT_EQ(listed.err, inUse);
  const auto json = testing::ParseJson(listed.out);
  ASSERT_TRUE(json.ok()) << json.error << "\n" << listed.out;
  ASSERT_EQ(json.value["keyboards"].Items().size(), 1u);
  EXPECT_EQ(json.value["keyboards"][0]["access"].Text(), "failed");
  EXPECT_TRUE(json.value["keyboards"][0]["firmware"].IsNull());
  EXPECT_EQ(json.value["keyboards"][0]["problem"].Text() + "\n", inUse.substr(11));
  EXPECT_TRUE(sim_->Log().empty()) << "a report went out without the lock";
  EXPECT_FALSE(fs::exists(programFolder_ / "keymap.bin"));

  // Each waits for the holder and then for the other's whole command; a loaded machine stretches
  // both, so the wait is the default's, not the least that would do on an idle one.
  const auto waiting = Start({"--wait", "10", "set", "brightness", "10"});
  const auto listing = Start({"--wait", "10", "list"}, false, "list-");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(sim_->Log().empty()) << "the commands did not wait";
  holder.reset();
  const Outcome outcome = Finish(*waiting);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const Outcome list = Finish(*listing, "list-");
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(list.err, "");
  EXPECT_NE(list.out.find("  command interface: "), std::string::npos) << list.out;
  // Once both are done the keyboard is free and answers, with the set's change on it. (The list
  // that waited reads the version with the simulator's one-second bound, which a sanitized
  // simulator on a loaded machine can miss; its waiting is what is checked above.)
  EXPECT_NE(Run({"list"}).out.find("  firmware: 1."), std::string::npos);
  EXPECT_NE(Run({"read"}).out.find("brightness 10,"), std::string::npos);
}

TEST_F(TarselctlTest, UnconfirmedWriteHasItsOwnExitCode) {
  StartSim({"--drop-acks"});
  const Outcome outcome = Run({"set", "win-lock", "on"});
  EXPECT_EQ(outcome.exitCode, 3);
  EXPECT_EQ(outcome.err, "tarselctl: the keyboard did not confirm: key enable\n");
}

// The host's report log holds the same lines as the simulator's, time stamps aside.
TEST_F(TarselctlTest, ReportLogHasTheSimulatorsFormatAndItsLines) {
  StartSim();
  const fs::path hostLog = folder_.Root() / "host.log";
  const Outcome outcome = Run({"--log-reports", hostLog.string(), "read"});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");

  const std::regex line(
      R"(([0-9]+\.[0-9]{6}) (feature-set|feature-get|page-write|page-read|event)(( [0-9A-F]{2})+))");
  std::vector<std::string> hostLines;
  std::istringstream text(testing::ReadText(hostLog));
  for (std::string entry; std::getline(text, entry);) {
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(entry, parts, line)) << entry;
    hostLines.push_back(parts[2].str() + parts[3].str());
  }
  std::vector<std::string> simLines;
  for (const auto& report : sim_->Log()) {
    // The keyboard acknowledges the read's opening command on its event interface, which read
    // does not open: that report is in the keyboard's log alone.
    if (report.kind == "event") continue;
    std::string entry = report.kind;
    for (uint8_t byte : report.bytes) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02X", byte);
      entry += hex;
    }
    simLines.push_back(entry);
  }
  EXPECT_GT(hostLines.size(), 100u);  // the whole read: features and pages
  EXPECT_EQ(hostLines, simLines);
}

TEST_F(TarselctlTest, AReportLogThatCannotBeWrittenStopsBeforeTheKeyboard) {
  StartSim();
  const fs::path log = folder_.Root() / "no folder" / "host.log";
  const Outcome outcome = Run({"--log-reports", log.string(), "read"});
  EXPECT_EQ(outcome.exitCode, 5);
  EXPECT_EQ(outcome.err, "tarselctl: cannot write the report log " + log.string() +
                             ": the file system refused it (No such file or directory)\n");
  EXPECT_TRUE(sim_->Log().empty());
}

TEST_F(TarselctlTest, WatchLaunchesHostActionsFromTheProgramFolderUntilInterrupted) {
  StartSim();
  const fs::path record = folder_.Root() / "launched.txt";
  const fs::path program = folder_.Root() / "a folder" / "run.sh";
  fs::create_directories(program.parent_path());
  std::ofstream(program) << "#!/bin/sh\npwd > '" << record.string() << ".tmp'\nmv '"
                         << record.string() << ".tmp' '" << record.string() << "'\n";
  fs::permissions(program, fs::perms::owner_all);

  auto keymap = std::make_unique<KeymapFile>();
  std::memset(keymap.get(), 0, sizeof *keymap);
  ActionRecord& action = keymap->store.records[200];  // records past the keys are searched too
  action.keyCode = 0x70;
  action.kind = KindOpenFile;
  const std::string path = program.string();
  for (std::size_t i = 0; i < path.size(); ++i) action.path[2 * i] = static_cast<uint8_t>(path[i]);
  std::ofstream(programFolder_ / "keymap.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(keymap.get()), sizeof *keymap);

  const auto watch = Start({"watch", "--launch"});
  for (int i = 0; i < 500 && testing::ReadText(OutPath()).find("watching") == std::string::npos;
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(sim_->Press(0x70));
  for (int i = 0; i < 500 && !fs::exists(record); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  watch->Signal(SIGINT);
  const Outcome outcome = Finish(*watch);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_NE(outcome.out.find("key 112 launched"), std::string::npos) << outcome.out;
  EXPECT_EQ(testing::ReadText(record), program.parent_path().string() + "\n");
}

TEST_F(TarselctlTest, WatchSeesAKilledKeyboardGoAndComeBack) {
  StartSim();
  const auto watch = Start({"watch"});
  auto waitFor = [&](const std::string& text) {
    for (int i = 0; i < 1500 && testing::ReadText(OutPath()).find(text) == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return testing::ReadText(OutPath()).find(text) != std::string::npos;
  };
  ASSERT_TRUE(waitFor("watching"));
  sim_->Kill();  // its socket files stay behind, so only the failing reads tell
  EXPECT_TRUE(waitFor("removed"));
  StartSim();
  EXPECT_TRUE(waitFor("connected"));
  watch->Signal(SIGINT);
  const Outcome outcome = Finish(*watch);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out.rfind("watching\nremoved\n", 0), 0u) << outcome.out;
}

}  // namespace
}  // namespace tarsel
