// Assigning keys in the real program, driven like a user on a private X server: pointer clicks
// and key strokes go through the X server (XTEST), the keyboard is the simulator, and the result
// is read back from the simulator and the program's files with tarselctl.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/key_rects.h"
#include "config/key_table.h"
#include "config/keymap_file.h"
#include "private_x_server.h"
#include "skin_folder_fixture.h"

// Last: the X headers define macros that clash with names in the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tarsel::testing {
namespace {

namespace fs = std::filesystem;

QImage Grab() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
      QImage::Format_RGB32);
}

// Where picture lies on the screen, judged by sample points nothing is drawn over.
std::optional<QPoint> Find(const QImage& screen, const QImage& picture,
                           const std::vector<QPoint>& samples) {
  for (int y = 0; y + picture.height() <= screen.height(); ++y) {
    for (int x = 0; x + picture.width() <= screen.width(); ++x) {
      bool all = true;
      for (QPoint s : samples) {
        if (screen.pixel(x + s.x(), y + s.y()) != picture.pixel(s)) {
          all = false;
          break;
        }
      }
      if (all) return QPoint(x, y);
    }
  }
  return std::nullopt;
}

// Polls the screen until picture shows (or, with gone, until it no longer does).
std::optional<QPoint> WaitForPicture(const QImage& picture, const std::vector<QPoint>& samples,
                                     bool gone = false, int ms = 15000) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    const std::optional<QPoint> at = Find(Grab(), picture, samples);
    if (at.has_value() != gone) return gone ? std::optional<QPoint>(QPoint()) : at;
    QThread::msleep(150);
  }
  return std::nullopt;
}

// The user at the X server: pointer and keyboard through XTEST.
class User {
 public:
  User() : display_(XOpenDisplay(nullptr)) {}
  ~User() {
    if (display_) XCloseDisplay(display_);
  }
  bool Ready() const {
    int event = 0, error = 0, major = 0, minor = 0;
    return display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
  }
  void Click(QPoint p) {
    MoveTo(p);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    Sync();
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    Sync();
  }
  void MoveTo(QPoint p) {
    XTestFakeMotionEvent(display_, -1, p.x(), p.y(), CurrentTime);
    Sync();
  }
  void Key(KeySym sym, bool shift = false) {
    const KeyCode code = XKeysymToKeycode(display_, sym);
    const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(display_, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
    Sync();
  }
  // Types text of printable ASCII characters, with Shift where the layout needs it.
  void Type(const std::string& text) {
    for (char c : text) {
      const KeySym sym = static_cast<KeySym>(static_cast<unsigned char>(c));
      const KeyCode code = XKeysymToKeycode(display_, sym);
      const bool shift = XkbKeycodeToKeysym(display_, code, 0, 0) != sym;
      Key(sym, shift);
    }
  }

 private:
  void Sync() {
    XSync(display_, False);
    QThread::msleep(60);
  }
  Display* display_;
};

// The "key map:" section of tarselctl's report.
std::string KeyMapSection(const std::string& report) {
  const std::size_t from = report.find("key map:");
  const std::size_t to = report.find("actions:");
  if (from == std::string::npos || to == std::string::npos) return {};
  return report.substr(from, to - from);
}

std::size_t KeyIndexOf(uint8_t keyCode) {
  for (std::size_t k = 0; k < kKeyCount; ++k) {
    if (KeyTable[k].defaultKeyCode == keyCode) return k;
  }
  return 0;
}

QPoint KeyCentre(QPoint window, uint8_t keyCode) {
  const Rect r = kKeyRects[KeyIndexOf(keyCode)].rect;
  return window + QPoint(kKeyPictureOrigin.x + (r.left + r.right) / 2,
                         kKeyPictureOrigin.y + (r.top + r.bottom) / 2);
}

class XvfbKeyAssignmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime = folder.path() / "runtime";
    home = folder.path() / "home";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    fs::create_directory(home);
    fs::copy_file(fs::path(TARSEL_PROGRAM_DIR) / "tarsel", folder.path() / "tarsel");
    env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    env.insert("HOME", QString::fromStdString(home.string()));
    env.remove("XDG_CONFIG_HOME");

    simulator.setProcessEnvironment(env);
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator.start(QString::fromStdString(std::string(TARSEL_PROGRAM_DIR) + "tarsel-kbdsim"),
                    {"--dir", QString::fromStdString((runtime / "tarsel").string())});
    ASSERT_TRUE(simulator.waitForStarted(5000));
    ASSERT_TRUE(simulator.waitForReadyRead(5000)) << "the simulator did not say it serves";

    program.setProcessEnvironment(env);
    program.start(QString::fromStdString((folder.path() / "tarsel").string()), {});
    ASSERT_TRUE(program.waitForStarted(5000));

    mainPng = QImage(QString::fromStdString(folder.MainPng().string()))
                  .convertToFormat(QImage::Format_RGB32);
    dialogPng = QImage(QString::fromStdString(
                           (folder.path() / "png/english/Custom/Custom_BK.png").string()))
                    .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(mainPng.isNull());
    ASSERT_FALSE(dialogPng.isNull());
    const std::optional<QPoint> at = WaitForPicture(mainPng, kMainSamples);
    ASSERT_TRUE(at) << "the main window did not show";
    mainAt = *at;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the private X server";
    // The initial read of the keyboard runs behind the shown window.
    QThread::msleep(1500);
  }
  void TearDown() override {
    program.kill();
    program.waitForFinished(3000);
    simulator.terminate();
    simulator.waitForFinished(3000);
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

  ProgramFolderWithSkins folder;
  fs::path runtime, home;
  QProcessEnvironment env;
  QProcess simulator, program;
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
              {"press", "0x1B", "--dir", QString::fromStdString((runtime / "tarsel").string())});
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

// Starts a private X server before the toolkit connects to a display.
int main(int argc, char** argv) {
  const tarsel::testing::PrivateXServer server;
  if (!server.Running()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  int result = 1;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}
