// The KWin focus source against a fake KWin on a private session bus: the script it loads and
// runs, the activations the script reports turned into applications, and the cases where it
// cannot start. The fake answers from a thread of its own, as KWin answers from its process.
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qt/focus/kwin_focus_source.h"
#include "support/temp_folder.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;

// KWin's scripting object, as far as the source uses it.
class FakeKWin final : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  // Runs on the fake's own thread: it records every member called, under the mutex because the
  // test reads the list from the main thread, and answers each call, with a value only for
  // loadScript and unloadScript, so the "start" call gets an empty reply.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    std::lock_guard lock(mutex);
    const QString member = message.member();
    calls.push_back(member.toStdString());
    QDBusMessage reply = message.createReply();
    if (member == QLatin1String("loadScript")) {
      // The file is read while the call is handled, because the source removes it again on Stop
      // and the test compares its text afterwards.
      const std::string path = message.arguments().value(0).toString().toStdString();
      std::ifstream in(path);
      std::ostringstream text;
      text << in.rdbuf();
      script = text.str();
      scriptName = message.arguments().value(1).toString().toStdString();
      // -1 stands for a refused load; the cannot-start test sets refuse to see the source's reason
      // for it.
      reply << (refuse ? -1 : 0);
    } else if (member == QLatin1String("unloadScript")) {
      reply << true;
    }
    // The reply goes out by hand; returning true tells Qt the message was handled.
    connection.send(reply);
    return true;
  }

  // Guards calls, script, scriptName and refuse, which both threads touch.
  std::mutex mutex;
  std::vector<std::string> calls;
  std::string script, scriptName;
  bool refuse = false;
};

// Set by main from the private dbus-daemon's printed address before any test runs; named
// connections to it are opened from it.
QString g_busAddress;

template <typename Condition>
bool SpinUntil(Condition condition, int timeoutMs = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class KWinFocusSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_SESSION_TYPE", "wayland", 1);
    // The connection is opened inside the thread, so the fake's connection and its handling of
    // messages live on thread_ rather than on the main thread.
    thread_.start();
    context_.moveToThread(&thread_);
    kwin_.moveToThread(&thread_);
    RunInThread([&] {
      QDBusConnection bus = QDBusConnection::connectToBus(g_busAddress, "fake-kwin");
      ASSERT_TRUE(bus.registerVirtualObject("/Scripting", &kwin_));
      ASSERT_TRUE(bus.registerService("org.kde.KWin"));
    });
  }
  void TearDown() override {
    // Undone on the same thread that registered, and the named connection is dropped before the
    // thread stops.
    RunInThread([&] {
      QDBusConnection bus(QStringLiteral("fake-kwin"));
      bus.unregisterService("org.kde.KWin");
      bus.unregisterObject("/Scripting");
      QDBusConnection::disconnectFromBus("fake-kwin");
    });
    thread_.quit();
    thread_.wait();
  }
  template <typename Task>
  void RunInThread(Task task) {
    // Blocks until the task has run on thread_, so it must not be called from thread_ itself.
    QMetaObject::invokeMethod(&context_, task, Qt::BlockingQueuedConnection);
  }
  std::vector<std::string> Calls() {
    std::lock_guard lock(kwin_.mutex);
    return kwin_.calls;
  }
  // What the script does when a window is activated.
  void Report(int pid, const QString& resourceClass, const QString& resourceName) {
    // A separate connection stands for the script inside KWin; it calls this process's own unique
    // name, and asyncCall returns at once, so callers wait for the result with SpinUntil.
    QDBusConnection script = QDBusConnection::connectToBus(g_busAddress, "script");
    QDBusMessage call =
        QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(),
                                       kFocusObjectPath, kFocusInterface, "Activated");
    call << pid << resourceClass << resourceName;
    script.asyncCall(call);
  }

  testing::TempFolder temp_;
  QThread thread_;
  QObject context_;
  FakeKWin kwin_;
};

TEST_F(KWinFocusSourceTest, LoadsItsScriptAndTurnsReportedActivationsIntoApplications) {
  KWinFocusSource source(temp_.path());
  std::vector<FocusedApp> told;
  ASSERT_TRUE(source.Start([&](const FocusedApp& app) { told.push_back(app); }));
  EXPECT_EQ(source.WhyUnavailable(false), u"");
  // Expected order: the old script is unloaded before the new one is loaded and started.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"unloadScript", "loadScript", "start"}));
  {
    std::lock_guard lock(kwin_.mutex);
    EXPECT_EQ(kwin_.scriptName, kKWinScriptName);
    EXPECT_EQ(kwin_.script,
              KWinFocusSource::Script(QDBusConnection::sessionBus().baseService().toStdString()));
  }
  // The bus name passed to Script becomes the destination of its callDBus, here ":1.7".
  EXPECT_NE(KWinFocusSource::Script(":1.7").find(
                "callDBus(\":1.7\", \"/com/brenmor/tarsel/Focus\", \"com.brenmor.tarsel.Focus\", "
                "\"Activated\", w.pid"),
            std::string::npos);

  // A second live process whose executable can be read under /proc but is not this program's.
  QProcess other;
  other.start("sleep", {"30"});
  ASSERT_TRUE(other.waitForStarted(5000));
  // The own process expects its executable and true, the other process its executable and false,
  // and pid 0 no path but the names, resource name first and class second.
  const struct {
    int pid;
    QString resourceClass, resourceName;
    FocusedApp expected;
  } cases[] = {
      {int(::getpid()), "tarsel", "tarsel", {fs::read_symlink("/proc/self/exe"), {}, true}},
      {int(other.processId()),
       "x",
       "y",
       {fs::read_symlink("/proc/" + std::to_string(other.processId()) + "/exe"), {}, false}},
      {0, "Steam", "steam", {"", {"steam", "Steam"}, false}},  // no process known: the class
  };
  for (const auto& c : cases) {
    // Counted per case so each report is waited for on its own.
    const std::size_t before = told.size();
    Report(c.pid, c.resourceClass, c.resourceName);
    ASSERT_TRUE(SpinUntil([&] { return told.size() > before; })) << c.pid;
    EXPECT_EQ(told.back(), c.expected) << c.pid;
  }
  other.kill();
  other.waitForFinished();

  source.Stop();
  EXPECT_EQ(Calls().back(), "unloadScript");
  EXPECT_TRUE(fs::is_empty(temp_.path()));  // the script file is gone
}

TEST_F(KWinFocusSourceTest, SaysWhyWhenItCannotStart) {
  KWinFocusSource source(temp_.path());
  // The fake reads refuse on its thread, so it is changed under the mutex.
  const auto refuse = [&](bool on) {
    std::lock_guard lock(kwin_.mutex);
    kwin_.refuse = on;
  };
  refuse(true);
  EXPECT_FALSE(source.Start([](const FocusedApp&) {}));
  // A reason comes back with a leading space; without one the text is empty.
  EXPECT_EQ(source.WhyUnavailable(false), u" (KWin did not load the focus script)");
  refuse(false);

  ::setenv("XDG_SESSION_TYPE", "x11", 1);
  EXPECT_FALSE(source.Start([](const FocusedApp&) {}));
  EXPECT_EQ(source.WhyUnavailable(false), u" (not a Wayland session)");
  ::setenv("XDG_SESSION_TYPE", "wayland", 1);

  RunInThread(
      [] { QDBusConnection(QStringLiteral("fake-kwin")).unregisterService("org.kde.KWin"); });
  EXPECT_FALSE(source.Start([](const FocusedApp&) {}));
  EXPECT_EQ(source.WhyUnavailable(true), u"（此 Wayland 桌面不告知焦点窗口；KDE Plasma 可以）");
}

}  // namespace
}  // namespace tarsel

// A private session bus for the whole run, before anything connects to one.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QProcess daemon;
  daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
  if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000)) {
    std::fprintf(stderr, "dbus-daemon did not start\n");
    return 1;
  }
  // The first line printed is the bus address; trimmed drops its newline.
  tarsel::g_busAddress = QString::fromUtf8(daemon.readLine()).trimmed();
  ::setenv("DBUS_SESSION_BUS_ADDRESS", tarsel::g_busAddress.toUtf8().constData(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // The daemon outlives every test and is stopped only after the run.
  daemon.terminate();
  daemon.waitForFinished(3000);
  return result;
}
