// The running program as the keyboard's one owner: tarselctl, run as a separate process beside
// the window, is served by the program over its control socket, and the window follows what a
// script changed. Real widget and clicks, tarsel-kbdsim as a process, tarselctl as a process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adapters/qt/mouse_events.h"
#include "adapters/qt/wired_program.h"
#include "config/keymap_file.h"
#include "support/file_bytes.h"
#include "support/kbdsim_process.h"
#include "support/skin_folder_fixture.h"

namespace tarsel::testing {
namespace {

struct CtlRun {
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
  static CtlRun Finish(QProcess& process) {
    EXPECT_TRUE(RunBesideSimulator([&] { return process.state() == QProcess::NotRunning; }, 30000));
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
  }
  CtlRun Tarselctl(const QStringList& args) { return Finish(*Start(args)); }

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

  const CtlRun set = Tarselctl({"set", "brightness", "10"});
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

  const CtlRun read = Tarselctl({"read"});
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

  const CtlRun set = Tarselctl({"set", "speed", "2", "game-mode", "off"});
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
    const CtlRun run = Finish(*script);
    ASSERT_EQ(run.exitCode, 0) << "round " << round << ": " << run.err;
  }
  // A second script at once: both are served, one after the other.
  auto first = Start({"set", "brightness", "33"});
  auto second = Start({"set", "speed", "4"});
  EXPECT_EQ(Finish(*first).exitCode, 0);
  EXPECT_EQ(Finish(*second).exitCode, 0);
  EXPECT_TRUE(EveryWriteWhole(from));

  // Every confirmed write is on the keyboard: it holds what the window believes it holds.
  const CtlRun read =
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

}  // namespace
}  // namespace tarsel::testing
