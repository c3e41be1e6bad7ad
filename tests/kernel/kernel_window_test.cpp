// The window on the kernel's path, inside the guest that scripts/kernel-test boots (as root): the
// simulator as a USB device, the program under a private X server finding it through hidraw and
// udev, driven through XTEST. The tests share one program and one simulator and run in order, as
// a user's session would: the initial read and a Save, a script served by the window, unplug and
// plug, then unplugs in the middle of a read and of a Save.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "screen_picture.h"
#include "support/event_loop.h"
#include "support/file_bytes.h"
#include "support/kbdsim_process.h"
#include "support/program_sandbox.h"
// Last: the X headers define macros that clash with names in the headers above.
#include "xtest_user.h"

namespace tarsel::testing {
namespace {

namespace fs = std::filesystem;

const QString kBin = QString::fromStdString(std::string(TARSEL_PROGRAM_DIR));

// Where logs and screenshots go: the results folder the guest shares with the host.
fs::path LogFolder(const fs::path& fallback) {
  const char* logs = std::getenv("TARSEL_KERNEL_LOGS");
  return logs && *logs ? fs::path(logs) : fallback;
}

// Everything the session shares: the program folder, the simulator, the program, the user.
struct Session : ProgramSandbox {
  Session() {
    fs::create_directory(folder.path() / "control");
    logs = LogFolder(folder.path());
    simLog = logs / "window-sim.log";
  }

  int Run(const QString& tool, const QStringList& args, std::string* out = nullptr) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(kBin + tool, args);
    if (!process.waitForFinished(30000)) return -1;
    if (out) *out = process.readAllStandardOutput().toStdString();
    return process.exitCode();
  }
  int Simulator(const QString& command) {
    return Run("tarsel-kbdsim",
               {command, "--dir", QString::fromStdString((folder.path() / "control").string())});
  }
  int Settle() { return QProcess::execute("udevadm", {"settle", "-t", "10"}); }

  // Plugs in a simulator (a new one: the keyboard's factory state) logging to window-NAME.log.
  // Use with ASSERT_NO_FATAL_FAILURE.
  void StartSimulator(const std::string& name, const QStringList& options = {}) {
    simLog = logs / ("window-" + name + ".log");
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator.start(
        kBin + "tarsel-kbdsim",
        QStringList{"--usb", "--dir", QString::fromStdString((folder.path() / "control").string()),
                    "--log", QString::fromStdString(simLog.string())} +
            options);
    ASSERT_TRUE(simulator.waitForReadyRead(30000)) << "the USB simulator did not come up";
    Settle();
  }
  void StopSimulator() {
    simulator.terminate();
    simulator.waitForFinished(10000);
    Settle();
  }

  std::size_t LogCount(const std::string& kind) const {
    return LogCount(std::vector<std::string>{kind});
  }
  // What the simulator's --exit-after counts.
  std::size_t HostReports() const { return LogCount({"feature-set", "feature-get", "page-write"}); }
  std::size_t LogCount(const std::vector<std::string>& kinds) const {
    std::istringstream lines(testing::ReadText(simLog));
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line);) {
      for (const std::string& kind : kinds) {
        if (line.find(" " + kind + " ") != std::string::npos) ++count;
      }
    }
    return count;
  }
  // Waits until the simulator's log has not grown for quietMs.
  bool WaitForQuietLog(int quietMs = 1200, int ms = 60000) {
    QElapsedTimer timer, quiet;
    timer.start();
    quiet.start();
    std::uintmax_t size = 0;
    while (timer.elapsed() < ms) {
      std::error_code error;
      const std::uintmax_t now = fs::file_size(simLog, error);
      if (now != size) {
        size = now;
        quiet.restart();
      } else if (quiet.elapsed() >= quietMs) {
        return true;
      }
      QThread::msleep(100);
    }
    return false;
  }

  // The keyboard card's connection lamp and text, as drawn now.
  QImage ConnectionShown() const {
    return GrabScreen().copy(QRect(mainAt + QPoint(785, 158), QSize(215, 24)));
  }
  // Waits until the card shows picture (or, with differ, anything else), steady for 500 ms.
  bool WaitForConnection(const QImage& picture, bool differ = false, int ms = 30000) {
    return Poll(
        [&] {
          const QImage now = ConnectionShown();
          if ((now == picture) == differ) return false;
          QThread::msleep(500);
          return ConnectionShown() == now;
        },
        ms);
  }

  void Snap(const std::string& name) const {
    GrabScreen().save(QString::fromStdString((logs / ("window-" + name + ".png")).string()));
  }

  fs::path logs, simLog;
  QPoint mainAt;
  QImage answering;             // the card while the keyboard is connected and answering
  QImage none;                  // the card with no keyboard
  std::size_t readReports = 0;  // the host's reports in a re-read after an arrival
  User user;
};

const std::vector<QPoint> kMainSamples{{600, 0}, {500, 150}, {600, 20}, {10, 640}, {700, 620}};
const std::vector<QPoint> kDialogSamples{{5, 200}, {315, 200}, {150, 235},
                                         {5, 272}, {320, 272}, {325, 20}};
constexpr QPoint kMainSave{924 + 30, 605 + 15};
constexpr QPoint kDialogSave{280, 257};
// A full read: the pages of the whole configuration.
constexpr std::size_t kPagesOfARead = 100;

class KernelWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { session = std::make_unique<Session>(); }
  static void TearDownTestSuite() { session.reset(); }
  void TearDown() override {
    if (HasFailure() && s().program.state() == QProcess::Running) {
      s().Snap(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
  }
  static Session& s() { return *session; }

  QImage Skin(const std::string& picture) const {
    return QImage(QString::fromStdString((s().folder.path() / "png/english" / picture).string()))
        .convertToFormat(QImage::Format_RGB32);
  }

  // Opens the key-assignment dialog of fromCode, captures toSym, saves the dialog.
  void AssignKey(uint8_t fromCode, KeySym toSym) {
    const QImage dialogPng = Skin("Custom/Custom_BK.png");
    s().user.Click(KeyCentre(s().mainAt, fromCode));
    const std::optional<QPoint> dialog = WaitForPicture(dialogPng, kDialogSamples);
    ASSERT_TRUE(dialog) << "the key-assignment dialog did not open";
    // Keys go where the pointer is on a server without a window manager.
    s().user.MoveTo(*dialog + QPoint(160, 235));
    QThread::msleep(1000);
    s().user.Key(toSym);
    QThread::msleep(500);
    s().user.Click(*dialog + kDialogSave);
    ASSERT_TRUE(WaitForPicture(dialogPng, kDialogSamples, true)) << "the dialog stayed open";
  }

  std::string ShowKeymap() {
    std::string out;
    s().Run("tarselctl",
            {"show", QString::fromStdString((s().folder.path() / "keymap.bin").string())}, &out);
    return out;
  }

  static inline std::unique_ptr<Session> session;
};

TEST_F(KernelWindowTest, InitialReadAndSaveGoThroughTheKernel) {
  Session& t = s();
  ASSERT_TRUE(t.user.Ready()) << "no XTEST on the private X server";
  t.simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  t.simulator.start(
      kBin + "tarsel-kbdsim",
      {"--usb", "--dir", QString::fromStdString((t.folder.path() / "control").string()), "--log",
       QString::fromStdString(t.simLog.string())});
  ASSERT_TRUE(t.simulator.waitForReadyRead(30000)) << "the USB simulator did not come up";
  t.Settle();

  t.program.setProcessEnvironment(t.env);
  t.program.setProcessChannelMode(QProcess::ForwardedChannels);
  t.program.start(QString::fromStdString((t.folder.path() / "tarsel").string()), {});
  ASSERT_TRUE(t.program.waitForStarted(10000));
  const std::optional<QPoint> at = WaitForPicture(Skin("main.png"), kMainSamples, false, 60000);
  ASSERT_TRUE(at) << "the main window did not show";
  t.mainAt = *at;

  // The initial read went through the kernel: the whole configuration, page by page.
  ASSERT_TRUE(Poll([&] { return t.LogCount("page-read") >= kPagesOfARead; }, 60000))
      << "the initial read did not reach the keyboard: " << t.LogCount("page-read") << " pages";
  ASSERT_TRUE(t.WaitForQuietLog());
  t.answering = t.ConnectionShown();

  // Q sends W: in keymap.bin at once, on the keyboard with the Save (checked at the end).
  ASSERT_NO_FATAL_FAILURE(AssignKey(0x51, XK_w));
  const std::size_t writes = t.LogCount("page-write");
  t.user.Click(t.mainAt + kMainSave);
  EXPECT_TRUE(Poll([&] { return t.LogCount("page-write") > writes; }, 30000))
      << "Save wrote nothing";
  EXPECT_TRUE(t.WaitForQuietLog());
  EXPECT_FALSE(t.user.WindowNamed("Save")) << "the Save was not confirmed";
  EXPECT_NE(ShowKeymap().find("Single W"), std::string::npos);
}

// A script while the window owns the keyboard over hidraw: tarselctl is served by the program,
// and one that cannot reach the program finds the keyboard's node locked by it.
TEST_F(KernelWindowTest, AScriptIsServedByTheWindowThatHoldsTheKeyboardsNode) {
  Session& t = s();
  ASSERT_FALSE(t.answering.isNull()) << "needs the session's first test";
  const fs::path scratch = t.folder.path() / "script";
  fs::create_directories(scratch);
  const QString folder = QString::fromStdString(scratch.string());
  // The lighting commands on the keyboard, with the brightness each sent.
  const auto brightnessesSent = [&] {
    std::vector<int> sent;
    for (const LoggedReport& report : ReadReportLog(t.simLog)) {
      if (report.kind == "feature-set" && report.bytes.size() > 5 && report.bytes[1] == 0x08 &&
          report.bytes[2] == 2) {
        sent.push_back(report.bytes[5]);
      }
    }
    return sent;
  };
  const std::size_t before = brightnessesSent().size();

  QProcess set;
  set.setProcessEnvironment(t.env);
  set.start(kBin + "tarselctl", {"--program-folder", folder, "set", "brightness", "10"});
  ASSERT_TRUE(set.waitForFinished(60000));
  EXPECT_EQ(set.exitCode(), 0) << set.readAllStandardError().toStdString();
  ASSERT_TRUE(t.WaitForQuietLog());
  std::vector<int> sent = brightnessesSent();
  ASSERT_EQ(sent.size(), before + 1) << "the program did not write the script's change";
  EXPECT_EQ(sent.back(), 10);
  // The window keeps it as after its own Save.
  EXPECT_NE(ShowKeymap().find("brightness 10,"), std::string::npos) << ShowKeymap();

  // Without the program's socket, tarselctl tries the keyboard itself: the program holds the
  // lock on its command interface's node.
  const fs::path elsewhere = t.folder.path() / "another-runtime";
  fs::create_directories(elsewhere);
  fs::permissions(elsewhere, fs::perms::owner_all);
  QProcessEnvironment env = t.env;
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(elsewhere.string()));
  QProcess locked;
  locked.setProcessEnvironment(env);
  locked.start(kBin + "tarselctl",
               {"--wait", "0", "--program-folder", folder, "set", "brightness", "20"});
  ASSERT_TRUE(locked.waitForFinished(60000));
  const std::string err = locked.readAllStandardError().toStdString();
  EXPECT_EQ(locked.exitCode(), 7) << err;
  EXPECT_NE(
      err.find("keyboard in use by tarsel (pid " + std::to_string(t.program.processId()) + ")"),
      std::string::npos)
      << err;
  EXPECT_TRUE(t.WaitForQuietLog());
  EXPECT_EQ(brightnessesSent().size(), before + 1) << "a report went out without the lock";
}

TEST_F(KernelWindowTest, UnplugAndPlugAreSeenAndKeyEventsReachTheLauncher) {
  Session& t = s();
  ASSERT_FALSE(t.answering.isNull()) << "needs the session's first test";
  ASSERT_EQ(t.Simulator("unplug"), 0);
  ASSERT_TRUE(t.WaitForConnection(t.answering, true)) << "the removal was not seen";
  t.none = t.ConnectionShown();

  const std::size_t pages = t.LogCount("page-read");
  ASSERT_EQ(t.Simulator("plug"), 0);
  ASSERT_TRUE(t.WaitForConnection(t.answering)) << "the arrival was not seen";
  EXPECT_TRUE(Poll([&] { return t.LogCount("page-read") >= pages + kPagesOfARead; }, 60000))
      << "no re-read after the arrival";
  ASSERT_TRUE(t.WaitForQuietLog());

  // Esc bound to a program: the key event travels the event interface to the launcher.
  const fs::path launched = t.folder.path() / "launched";
  const fs::path script = t.folder.path() / "mark.sh";
  std::ofstream(script) << "#!/bin/sh\ntouch '" << launched.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  const QString keymap = QString::fromStdString((t.folder.path() / "keymap.bin").string());
  // The program takes another program's keymap.bin at the next key press.
  ASSERT_EQ(t.Run("tarselctl",
                  {"assign", keymap, "Esc", "startup", QString::fromStdString(script.string())}),
            0);
  ASSERT_EQ(
      t.Run("tarsel-kbdsim", {"press", "0x1B", "--dir",
                              QString::fromStdString((t.folder.path() / "control").string())}),
      0);
  EXPECT_TRUE(Poll([&] { return fs::exists(launched); }, 15000))
      << "the program bound to Esc did not run";
}

TEST_F(KernelWindowTest, KeyboardGoneMidInitialReadIsNoHang) {
  Session& t = s();
  ASSERT_FALSE(t.none.isNull()) << "needs the session's earlier tests";
  ASSERT_EQ(t.Simulator("unplug"), 0);
  ASSERT_TRUE(t.WaitForConnection(t.none));
  const std::size_t pages = t.LogCount("page-read");
  ASSERT_EQ(t.Simulator("plug"), 0);
  ASSERT_TRUE(Poll([&] { return t.LogCount("page-read") >= pages + 10; }, 30000))
      << "the re-read did not start";
  ASSERT_EQ(t.Simulator("unplug"), 0);
  // The window keeps answering and shows the keyboard gone.
  EXPECT_TRUE(t.WaitForConnection(t.none)) << "the window did not follow the removal mid-read";
  const QImage dialogPng = Skin("Custom/Custom_BK.png");
  t.user.Click(KeyCentre(t.mainAt, 0x41));
  const std::optional<QPoint> dialog = WaitForPicture(dialogPng, kDialogSamples);
  EXPECT_TRUE(dialog) << "the window does not answer after the read was cut";
  if (dialog) {
    t.user.Click(*dialog + QPoint(230, 257));  // Cancel
    EXPECT_TRUE(WaitForPicture(dialogPng, kDialogSamples, true));
  }
  // Plugged in again: a whole read, and the card says connected.
  const std::size_t before = t.LogCount("page-read");
  const std::size_t reports = t.HostReports();
  ASSERT_EQ(t.Simulator("plug"), 0);
  EXPECT_TRUE(t.WaitForConnection(t.answering)) << "the arrival after the cut read was not seen";
  EXPECT_TRUE(Poll([&] { return t.LogCount("page-read") >= before + kPagesOfARead; }, 60000));
  EXPECT_TRUE(t.WaitForQuietLog());
  t.readReports = t.HostReports() - reports;
}

TEST_F(KernelWindowTest, KeyboardGoneMidSaveIsToldAndTheNextSaveSendsIt) {
  Session& t = s();
  ASSERT_GT(t.readReports, 0u) << "needs the session's earlier tests";
  // A keyboard that leaves the bus in the middle of the next Save: after its re-read and the
  // Save's first reports (a pulled cable at an exact point, where a timed unplug would race a
  // Save that takes milliseconds).
  t.StopSimulator();
  ASSERT_TRUE(t.WaitForConnection(t.none));
  ASSERT_NO_FATAL_FAILURE(
      t.StartSimulator("sim-cut", {"--exit-after", QString::number(t.readReports + 3)}));
  ASSERT_TRUE(t.WaitForConnection(t.answering)) << "the arrival was not seen";
  ASSERT_TRUE(t.WaitForQuietLog());
  ASSERT_EQ(t.HostReports(), t.readReports) << "the re-read is not what it was";

  // A sends B; the Save is cut.
  ASSERT_NO_FATAL_FAILURE(AssignKey(0x41, XK_b));
  t.user.Click(t.mainAt + kMainSave);
  ASSERT_TRUE(t.simulator.waitForFinished(30000)) << "the Save did not reach the keyboard";
  EXPECT_GT(t.LogCount("page-write"), 0u);
  std::optional<QPoint> message;
  EXPECT_TRUE(Poll([&] { return (message = t.user.WindowNamed("Save")).has_value(); }, 30000))
      << "the user was not told that the Save did not reach the keyboard";
  t.Snap("save-cut");
  if (message) {
    t.user.MoveTo(*message);
    t.user.Key(XK_Return);
    EXPECT_TRUE(Poll([&] { return !t.user.WindowNamed("Save"); }, 10000));
  }
  EXPECT_TRUE(t.WaitForConnection(t.none)) << "the removal was not seen";
  // keymap.bin is whole and holds the promise.
  EXPECT_NE(ShowKeymap().find("Single B"), std::string::npos) << ShowKeymap();

  // Plugged in again, the next Save sends what was promised.
  ASSERT_NO_FATAL_FAILURE(t.StartSimulator("sim-again"));
  ASSERT_TRUE(t.WaitForConnection(t.answering)) << "the arrival was not seen";
  ASSERT_TRUE(t.WaitForQuietLog());
  t.user.Click(t.mainAt + kMainSave);
  EXPECT_TRUE(Poll([&] { return t.LogCount("page-write") > 0; }, 30000))
      << "the next Save sent nothing";
  EXPECT_TRUE(t.WaitForQuietLog());
  EXPECT_FALSE(t.user.WindowNamed("Save")) << "the next Save was not confirmed";
  if (HasFailure()) t.Snap("next-save");

  // With the program gone, the keyboard holds the promised key: A sends B.
  t.program.kill();
  t.program.waitForFinished(5000);
  const fs::path read = t.folder.path() / "keyboard.bin";
  fs::create_directories(t.folder.path() / "scratch");
  ASSERT_EQ(t.Run("tarselctl", {"--program-folder",
                                QString::fromStdString((t.folder.path() / "scratch").string()),
                                "read", "-o", QString::fromStdString(read.string())}),
            0);
  std::string report;
  t.Run("tarselctl", {"show", QString::fromStdString(read.string())}, &report);
  EXPECT_NE(report.find("  A: [00 00 05 00] keys\n"), std::string::npos) << report;
}

}  // namespace
}  // namespace tarsel::testing
