// Assigning keys in the real program, driven like a user on a private X server: pointer clicks
// and key strokes go through the X server (XTEST), the keyboard is the simulator, and the result
// is read back from the simulator and the program's files with tarselctl.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/keymap_file.h"
#include "xvfb_program.h"
// Last: the X headers define macros that clash with names in the headers above.
#include "xtest_user.h"

namespace tarsel::testing {
namespace {

namespace fs = std::filesystem;

// The "key map:" section of tarselctl's report.
std::string KeyMapSection(const std::string& report) {
  const std::size_t from = report.find("key map:");
  const std::size_t to = report.find("actions:");
  if (from == std::string::npos || to == std::string::npos) return {};
  return report.substr(from, to - from);
}

class XvfbKeyAssignmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(run.Start());
    mainPng = run.Skin("main.png");
    dialogPng = run.Skin("Custom/Custom_BK.png");
    ASSERT_FALSE(mainPng.isNull());
    ASSERT_FALSE(dialogPng.isNull());
    const std::optional<QPoint> at =
        WaitForPicture(mainPng, kMainSamples, false, ProgramOnXServer::kFirstWindowMs);
    ASSERT_TRUE(at) << "the main window did not show: " << run.Whereabouts();
    mainAt = *at;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the private X server";
    // The initial read of the keyboard runs behind the shown window.
    QThread::msleep(1500);
  }

  // Clicks a key of the keyboard picture and waits for the dialog; its top-left corner.
  QPoint OpenDialogFor(uint8_t keyCode) {
    user.Click(KeyCentre(mainAt, keyCode));
    const std::optional<QPoint> at = WaitForPicture(dialogPng, kDialogSamples);
    EXPECT_TRUE(at) << "the key-assignment dialog did not open";
    const QPoint dialog = at.value_or(QPoint());
    // Keys go where the pointer is on a server without a window manager.
    user.MoveTo(dialog + QPoint(160, 235));
    return dialog;
  }
  void WaitForDialogToClose() {
    EXPECT_TRUE(WaitForPicture(dialogPng, kDialogSamples, true)) << "the dialog stayed open";
  }

  // Runs tarselctl with args; its standard output.
  std::string Tarselctl(const QStringList& args, int* exitCode = nullptr) {
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(QString::fromStdString(std::string(TARSEL_PROGRAM_DIR) + "tarselctl"), args);
    tool.waitForFinished(20000);
    if (exitCode) *exitCode = tool.exitCode();
    return tool.readAllStandardOutput().toStdString();
  }
  // What the simulated keyboard holds now, as tarselctl reads it.
  std::string KeyboardReport() {
    const fs::path file = folder.path() / "keyboard.bin";
    const fs::path scratch = folder.path() / "scratch";
    fs::create_directories(scratch);
    int code = -1;
    Tarselctl({"--program-folder", QString::fromStdString(scratch.string()), "read", "-o",
               QString::fromStdString(file.string())},
              &code);
    EXPECT_EQ(code, 0);
    return Tarselctl({"show", QString::fromStdString(file.string())});
  }

  static inline const std::vector<QPoint> kMainSamples{
      {600, 0}, {500, 150}, {600, 20}, {10, 640}, {700, 620}};
  // Points of the dialog's background that no page draws over.
  static inline const std::vector<QPoint> kDialogSamples{{5, 200}, {315, 200}, {150, 235},
                                                         {5, 272}, {320, 272}, {325, 20}};

  ProgramOnXServer run;
  ProgramFolderWithSkins& folder = run.folder;
  QProcessEnvironment& env = run.env;
  QProcess& program = run.program;
  QImage mainPng, dialogPng;
  QPoint mainAt;
  User user;
};

TEST_F(XvfbKeyAssignmentTest, CapturedKeyReachesTheKeyboardAndBothViewsAgree) {
  const QPoint dialog = OpenDialogFor(0x51);  // Q
  user.Key(XK_w);
  user.Click(dialog + QPoint(280, 257));  // Save
  WaitForDialogToClose();
  user.Click(mainAt + QPoint(924 + 30, 605 + 15));  // the main window's Save

  // Q now sends W: in keymap.bin at once, on the keyboard once the write was confirmed. The
  // keyboard is read back with the program gone, so that nothing else talks to it meanwhile.
  QThread::msleep(3000);
  program.kill();
  program.waitForFinished(3000);
  const std::string qLine = "  Q: [00 00 1A 00] keys\n";
  const std::string keyboard = KeyboardReport();
  EXPECT_NE(keyboard.find(qLine), std::string::npos) << keyboard;
  const std::string file =
      Tarselctl({"show", QString::fromStdString((folder.path() / "keymap.bin").string())});
  EXPECT_NE(file.find("Single W"), std::string::npos) << file;
  EXPECT_EQ(KeyMapSection(file), KeyMapSection(keyboard));
}

TEST_F(XvfbKeyAssignmentTest, HostActionPickedOnTheAdvancePageRunsWhenTheKeyboardReportsEsc) {
  // The program to start: it leaves a mark in its folder.
  const fs::path tools = folder.path() / "tools";
  fs::create_directory(tools);
  const fs::path launched = tools / "launched";
  const fs::path script = tools / "mark.sh";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\ntouch '" << launched.string() << "'\n";
  }
  fs::permissions(script, fs::perms::owner_all);

  const QPoint dialog = OpenDialogFor(0x1B);
  user.Click(dialog + QPoint(280, 45));           // the Advance tab
  user.Click(dialog + QPoint(270, 68 + 30 + 8));  // Startup's browse button
  QThread::msleep(1500);                          // the file picker opens
  user.Type(script.string());
  user.Key(XK_Return);
  QThread::msleep(800);
  user.MoveTo(dialog + QPoint(160, 235));
  user.Click(dialog + QPoint(280, 257));  // Save
  WaitForDialogToClose();
  user.Click(mainAt + QPoint(924 + 30, 605 + 15));
  QThread::msleep(2000);

  QProcess press;
  press.setProcessEnvironment(env);
  press.start(QString::fromStdString(std::string(TARSEL_PROGRAM_DIR) + "tarsel-kbdsim"),
              {"press", "0x1B", "--dir", run.SimulatorFolder()});
  ASSERT_TRUE(press.waitForFinished(10000));
  EXPECT_EQ(press.exitCode(), 0);

  QElapsedTimer timer;
  timer.start();
  while (!fs::exists(launched) && timer.elapsed() < 10000) QThread::msleep(100);
  EXPECT_TRUE(fs::exists(launched)) << "the program picked for Esc did not run";
  const std::string file =
      Tarselctl({"show", QString::fromStdString((folder.path() / "keymap.bin").string())});
  EXPECT_NE(file.find("Startup \"" + script.string() + "\""), std::string::npos) << file;
}

}  // namespace
}  // namespace tarsel::testing
