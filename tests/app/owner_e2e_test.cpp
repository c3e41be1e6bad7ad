// The running program as the keyboard's one owner: tarselctl, run as a separate process beside
// the window, is served by the program over its control socket, and the window follows what a
// script changed. Real widget and clicks, tarsel-kbdsim as a process, tarselctl as a process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "adapters/qt/mouse_events.h"
#include "adapters/qt/wired_program.h"
#include "config/keymap_file.h"
#include "config/utf_text.h"
#include "support/factory_configuration.h"
#include "support/file_bytes.h"
#include "support/kbdsim_process.h"
#include "support/lock_holder.h"
#include "support/skin_folder_fixture.h"

namespace tarsel::testing {
namespace {

struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class OwnerEndToEndTest : public ::testing::Test {
 protected:
  std::filesystem::path Socket() const { return sim.Discovery() / "control.sock"; }

  // Starts tarselctl on the program's folder; the window keeps running meanwhile.
  std::unique_ptr<QProcess> Start(const QStringList& args) {
    auto process = std::make_unique<QProcess>();
    QStringList all{"--program-folder", QString::fromStdString(program.path().string())};
    all += args;
    process->start(QString::fromUtf8(TARSELCTL), all);
    EXPECT_TRUE(process->waitForStarted(5000));
    return process;
  }
  static ToolRun Finish(QProcess& process) {
    EXPECT_TRUE(RunBesideSimulator([&] { return process.state() == QProcess::NotRunning; }, 30000));
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
  }
  ToolRun Tarselctl(const QStringList& args) { return Finish(*Start(args)); }

  DeviceStateBlock KeymapBlock() const {
    auto config = std::make_unique<Configuration>();
    ParseKeymapBytes(ReadAll(KeymapFilePath(program.path())), config->block, config->store, false);
    return config->block;
  }

  // Every write command is acknowledged before the next command reaches the keyboard: no
  // transfer of one request was cut into by another's.
  ::testing::AssertionResult EveryWriteWhole(std::size_t from) const {
    const std::vector<LoggedReport> log = keyboard.Log();
    std::size_t openWrite = log.size();  // index of a write command still waiting for its ack
    for (std::size_t i = from; i < log.size(); ++i) {
      const LoggedReport& report = log[i];
      if (report.kind == "event" && report.bytes.size() >= 2 && report.bytes[1] == 0x04) {
        openWrite = log.size();
      } else if (report.kind == "feature-set") {
        if (openWrite != log.size()) {
          return ::testing::AssertionFailure()
                 << "report " << i << " came before the acknowledgement of report " << openWrite;
        }
        if (report.bytes.size() > 1 && report.bytes[1] < 0x80) openWrite = i;
      }
    }
    return ::testing::AssertionSuccess();
  }

  SimFolder sim;
  KbdsimProcess keyboard{sim.Discovery(), sim.Root() / "kbdsim.log"};
  ProgramFolderWithSkins program;
};

TEST_F(OwnerEndToEndTest, AScriptsChangeShowsInTheWindowAndSurvivesItsNextSave) {
  ASSERT_TRUE(keyboard.Ready());
  WiredProgram app(program.path(), sim.Discovery(), {.controlSocket = Socket()});
  ASSERT_FALSE(app.ServeProblem()) << *app.ServeProblem();
  ASSERT_TRUE(app.WaitForKeyboard());
  ASSERT_NE(app.config().block.brightness, 10);

  const ToolRun set = Tarselctl({"set", "brightness", "10"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(app.config().block.brightness, 10);
  EXPECT_EQ(app.config().savedBlock.brightness, 10);
  EXPECT_EQ(app.probe().brightnessSlider().GetPos(), 10);
  EXPECT_EQ(KeymapBlock().brightness, 10);

  // The user picks "Wave" and saves: the keyboard keeps the script's brightness.
  const std::size_t from = keyboard.Log().size();
  QWidget& w = app.Widget();
  Click(w, {100, 165});
  Click(w, {100, 173 + 2 * 20 + 10});  // "Wave"
  Click(w, {950, 620});                // Save
  bool lightingSent = false;
  for (const LoggedReport& report : keyboard.Log()) {
    if (report.kind != "feature-set" || report.bytes.size() < 9 || report.bytes[1] != 0x08)
      continue;
    lightingSent = true;
    EXPECT_EQ(report.bytes[5], 10) << "the Save put another brightness back";
  }
  EXPECT_TRUE(lightingSent);
  EXPECT_GT(keyboard.Log().size(), from);
  EXPECT_EQ(KeymapBlock().brightness, 10);
  EXPECT_EQ(KeymapBlock().effect, 3);

  const ToolRun read = Tarselctl({"read"});
  ASSERT_EQ(read.exitCode, 0) << read.err;
  EXPECT_NE(read.out.find("effect 3 (Wave)"), std::string::npos) << read.out;
  EXPECT_NE(read.out.find("brightness 10"), std::string::npos) << read.out;
}

TEST_F(OwnerEndToEndTest, TheUsersUnsavedEditStaysAndItsSaveSendsOnlyThat) {
  ASSERT_TRUE(keyboard.Ready());
  WiredProgram app(program.path(), sim.Discovery(), {.controlSocket = Socket()});
  ASSERT_FALSE(app.ServeProblem()) << *app.ServeProblem();
  ASSERT_TRUE(app.WaitForKeyboard());
  QWidget& w = app.Widget();
  Click(w, {100, 165});
  Click(w, {100, 173 + 2 * 20 + 10});  // "Wave", not saved
  ASSERT_EQ(app.config().block.effect, 3);
  const uint8_t effectHeld = app.config().savedBlock.effect;
  ASSERT_NE(effectHeld, 3);

  const ToolRun set = Tarselctl({"set", "speed", "2", "game-mode", "off"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  // The script's speed is on the keyboard with the effect it had; the window keeps the user's
  // effect beside the new speed.
  EXPECT_EQ(app.config().savedBlock.speed, 2);
  EXPECT_EQ(app.config().savedBlock.effect, effectHeld);
  EXPECT_EQ(app.config().block.effect, 3);
  EXPECT_EQ(app.config().block.speed, 2);
  EXPECT_EQ(app.config().block.gameMode, 0);

  const std::size_t from = keyboard.Log().size();
  Click(w, {950, 620});  // Save
  std::vector<LoggedReport> writes;
  const std::vector<LoggedReport> log = keyboard.Log();
  for (std::size_t i = from; i < log.size(); ++i) {
    if (log[i].kind == "feature-set" && log[i].bytes.size() > 1 && log[i].bytes[1] < 0x80) {
      writes.push_back(log[i]);
    }
  }
  ASSERT_EQ(writes.size(), 1u) << "only the lighting the user changed is sent";
  EXPECT_EQ(writes[0].bytes[1], 0x08);
  EXPECT_EQ(writes[0].bytes[3], 3);  // Wave
}

TEST_F(OwnerEndToEndTest, ScriptsAndTheWindowsSavesTakeTurnsWithoutCuttingIntoEachOther) {
  ASSERT_TRUE(keyboard.Ready());
  WiredProgram app(program.path(), sim.Discovery(), {.controlSocket = Socket()});
  ASSERT_FALSE(app.ServeProblem()) << *app.ServeProblem();
  ASSERT_TRUE(app.WaitForKeyboard());
  // A whole configuration to apply, with other colours in every layout, so that an apply writes
  // paged regions as well.
  auto applied = std::make_unique<Configuration>(app.config());
  for (auto& page : applied->block.colorPages) {
    for (auto& byte : page) byte = static_cast<uint8_t>(byte ^ 0x5A);
  }
  const auto file = sim.Root() / "applied.bin";
  WriteAll(file, SerializeKeymap(applied->block, applied->store));

  QWidget& w = app.Widget();
  const std::size_t from = keyboard.Log().size();
  constexpr int kRounds = 50;
  for (int round = 0; round < kRounds; ++round) {
    const QString brightness = QString::number(5 + round % 40);
    auto script = round % 10 == 3 ? Start({"apply", QString::fromStdString(file.string())})
                                  : Start({"set", "brightness", brightness});
    // The window's own Save of another change, while the script runs.
    Click(w, {100, 165});
    Click(w, {100, 173 + (round % 2 + 1) * 20 + 10});  // "Breathing" or "Wave"
    Click(w, {950, 620});
    const ToolRun run = Finish(*script);
    ASSERT_EQ(run.exitCode, 0) << "round " << round << ": " << run.err;
  }
  // A second script at once: both are served, one after the other.
  auto first = Start({"set", "brightness", "33"});
  auto second = Start({"set", "speed", "4"});
  EXPECT_EQ(Finish(*first).exitCode, 0);
  EXPECT_EQ(Finish(*second).exitCode, 0);
  EXPECT_TRUE(EveryWriteWhole(from));

  // Every confirmed write is on the keyboard: it holds what the window believes it holds.
  const ToolRun read =
      Tarselctl({"read", "-o", QString::fromStdString((sim.Root() / "read.bin").string())});
  ASSERT_EQ(read.exitCode, 0) << read.err;
  auto held = std::make_unique<Configuration>();
  ParseKeymapBytes(ReadAll(sim.Root() / "read.bin"), held->block, held->store, false);
  EXPECT_EQ(held->block.brightness, 33);
  EXPECT_EQ(held->block.speed, 4);
  EXPECT_EQ(held->block.effect, app.config().savedBlock.effect);
  EXPECT_EQ(held->block.colorPages, app.config().savedBlock.colorPages);
}

TEST_F(OwnerEndToEndTest, AWatchIsToldTheKeysAndNeverLaunchesASecondTime) {
  ASSERT_TRUE(keyboard.Ready());
  WiredProgram app(program.path(), sim.Discovery(), {.controlSocket = Socket()});
  ASSERT_FALSE(app.ServeProblem()) << *app.ServeProblem();
  ASSERT_TRUE(app.WaitForKeyboard());
  auto watch = Start({"watch", "--launch"});
  // Kept whole: the wait asks once more after the loop.
  QByteArray out;
  ASSERT_TRUE(RunBesideSimulator([&] {
    out += watch->readAllStandardOutput();
    return out.contains("watching");
  }));
  ASSERT_TRUE(keyboard.Press(0x1B));
  ASSERT_TRUE(RunBesideSimulator([&] {
    out += watch->readAllStandardOutput();
    return out.contains("key 27");
  })) << out.toStdString();
  watch->terminate();
  ASSERT_TRUE(RunBesideSimulator([&] { return watch->state() == QProcess::NotRunning; }));
  EXPECT_NE(watch->readAllStandardError().toStdString().find("the running program launches"),
            std::string::npos);
}

// A window started while another process holds the keyboard shows it in use, not missing, and
// takes it as soon as it is let go.
TEST_F(OwnerEndToEndTest, AWindowStartedWhileTheKeyboardIsHeldShowsItInUseAndTakesItWhenFree) {
  ASSERT_TRUE(keyboard.Ready());
  auto holder = std::make_unique<LockHolder>(sim.Discovery() / "keyboard.lock", "lock-holder");
  ASSERT_TRUE(holder->Held());
  WiredProgram app(program.path(), sim.Discovery(), {.controlSocket = Socket()});
  const std::u16string inUse = u"Keyboard in use by another program";
  ASSERT_TRUE(RunBesideSimulator([&] { return app.tray().tip.ends_with(inUse); }))
      << Utf16ToUtf8(app.tray().tip);
  EXPECT_TRUE(app.session().KeyboardInUse());
  EXPECT_TRUE(app.Widget().isVisible()) << "a keyboard in use is no missing keyboard";
  // Tried again while held, and nothing sent meanwhile.
  RunBesideSimulator([] { return false; }, 600);
  EXPECT_TRUE(keyboard.Log().empty());
  EXPECT_TRUE(app.tray().tip.ends_with(inUse));

  holder.reset();
  ASSERT_TRUE(app.WaitForKeyboard()) << "the keyboard was not taken once free";
  // Taken whole, as at a start-up that found it free: nothing of the window's own is left over
  // it as if the user had changed it.
  const DeviceStateBlock factory = FactorySettings();
  EXPECT_EQ(app.config().block.effect, factory.effect);
  EXPECT_EQ(app.config().block.brightness, factory.brightness);
  EXPECT_EQ(app.config().block.colorChoice, factory.colorChoice);
  EXPECT_EQ(std::memcmp(&app.config().block, &app.config().savedBlock, sizeof(DeviceStateBlock)),
            0);
  EXPECT_TRUE(RunBesideSimulator([&] { return app.tray().tip.ends_with(u"Keyboard connected"); }))
      << Utf16ToUtf8(app.tray().tip);
  EXPECT_FALSE(app.session().KeyboardInUse());
  // It is the program's now: a script is served.
  const ToolRun set = Tarselctl({"set", "brightness", "10"});
  EXPECT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(app.config().block.brightness, 10);
}

// The first line where two outputs differ, both ways; empty when they do not. The simulator's
// process id in its socket names is no difference.
std::string FirstDifference(const std::string& a, const std::string& b) {
  const std::regex pid("a1dd-[0-9]+-");
  std::istringstream left(std::regex_replace(a, pid, "a1dd-N-"));
  std::istringstream right(std::regex_replace(b, pid, "a1dd-N-"));
  std::string l;
  std::string r;
  for (int line = 1;; ++line) {
    const bool moreLeft = static_cast<bool>(std::getline(left, l));
    const bool moreRight = static_cast<bool>(std::getline(right, r));
    if (!moreLeft && !moreRight) return "";
    if (!moreLeft || !moreRight || l != r) {
      return "line " + std::to_string(line) + ": '" + (moreLeft ? l : "(end)") + "' against '" +
             (moreRight ? r : "(end)") + "'";
    }
  }
}

// tarselctl prints the same and ends with the same code whether the running program serves it or
// it opens the keyboard itself: each list of commands runs once beside the program and once
// without it, each time against a keyboard fresh from the factory and the same keymap.bin.
TEST_F(OwnerEndToEndTest, TarselctlSaysTheSameThroughTheProgramAsOnItsOwn) {
  const QString golden = QString::fromStdString(std::string(TARSEL_TEST_DATA_DIR) + "keymap.bin");
  const std::filesystem::path readFile = sim.Root() / "read.bin";
  const QString read = QString::fromStdString(readFile.string());
  struct Scenario {
    std::string name;
    std::optional<QStringList> simulator;  // none: no keyboard
    std::vector<QStringList> commands;
  } const scenarios[] = {
      {"a healthy keyboard",
       QStringList{},
       {{"list"},
        {"list", "--json"},
        {"read"},
        {"read", "-o", read},
        {"set", "brightness", "51"},
        {"set", "brightness", "10"},
        {"set", "brightness", "10"},
        {"set", "effect", "wave", "speed", "2"},
        {"apply", golden},
        {"apply", golden},
        {"read"}}},
      {"a keyboard that confirms nothing",
       QStringList{"--drop-acks"},
       {{"set", "win-lock", "on"}, {"apply", golden}, {"read"}}},
      {"no keyboard",
       std::nullopt,
       {{"list"}, {"read"}, {"set", "brightness", "10"}, {"apply", golden}}},
  };
  struct Pass {
    std::vector<ToolRun> runs;
    std::vector<uint8_t> readFile;  // what read -o wrote
    std::vector<uint8_t> keymap;    // keymap.bin afterwards
  };
  auto config = std::make_unique<Configuration>();
  MakeFactoryConfiguration(*config);
  const std::vector<uint8_t> keymap = SerializeKeymap(config->block, config->store);
  const auto runPass = [&](const Scenario& scenario, bool served) {
    keyboard.Stop();
    WriteAll(KeymapFilePath(program.path()), keymap);
    std::filesystem::remove(readFile);
    if (scenario.simulator) {
      QStringList args{"--dir", QString::fromStdString(sim.Discovery().string()), "--log",
                       QString::fromStdString((sim.Root() / "kbdsim.log").string())};
      args += *scenario.simulator;
      std::vector<std::string> options;
      for (const QString& arg : args) options.push_back(arg.toStdString());
      EXPECT_TRUE(keyboard.Start(options));
    }
    std::unique_ptr<WiredProgram> app;
    if (served) {
      app = std::make_unique<WiredProgram>(program.path(), sim.Discovery(),
                                           WiredProgramOptions{.controlSocket = Socket()});
      if (scenario.simulator) {
        EXPECT_TRUE(app->WaitForKeyboard());
      }
    }
    Pass pass;
    for (const QStringList& command : scenario.commands) pass.runs.push_back(Tarselctl(command));
    app.reset();
    pass.readFile = ReadAll(readFile);
    pass.keymap = ReadAll(KeymapFilePath(program.path()));
    return pass;
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    const Pass served = runPass(scenario, true);
    const Pass alone = runPass(scenario, false);
    for (std::size_t i = 0; i < scenario.commands.size(); ++i) {
      SCOPED_TRACE(scenario.commands[i].join(' ').toStdString());
      EXPECT_EQ(served.runs[i].exitCode, alone.runs[i].exitCode);
      EXPECT_EQ(FirstDifference(served.runs[i].out, alone.runs[i].out), "");
      EXPECT_EQ(served.runs[i].err, alone.runs[i].err);
    }
    EXPECT_TRUE(served.readFile == alone.readFile) << "read -o wrote other bytes";
    // The program keeps keymap.bin's block as the window shows it; the key assignments, where
    // the program finds what keys launch, follow only what the keyboard took.
    ASSERT_EQ(served.keymap.size(), sizeof(KeymapFile));
    ASSERT_EQ(alone.keymap.size(), sizeof(KeymapFile));
    EXPECT_TRUE(std::equal(served.keymap.begin() + sizeof(DeviceStateBlock), served.keymap.end(),
                           alone.keymap.begin() + sizeof(DeviceStateBlock)))
        << "the key assignments in keymap.bin differ";
  }
}

}  // namespace
}  // namespace tarsel::testing
