/*
 * Follows the focused window on a Wayland session where KWin is running. It writes a JavaScript
 * file, has KWin load it through its Scripting D-Bus interface, and receives each window
 * activation as a D-Bus call on an object this program registers. Start checks the session type,
 * the bus and KWin in turn, registers the Receiver, writes the script with this connection's
 * unique bus name, replaces any script of the same name and starts it. Each failure records a
 * reason, which WhyUnavailable turns into text. Stop unloads the script, unregisters the object
 * and deletes the file.
 */
#include "qt/focus/kwin_focus_source.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace tarsel {

namespace {

constexpr char kKWinService[] = "org.kde.KWin";
constexpr char kScriptingPath[] = "/Scripting";
constexpr char kScriptingInterface[] = "org.kde.kwin.Scripting";

// Blocks for up to 5000 ms. On a timeout or a refusal the returned message is an error rather than
// a reply, which Start checks for loadScript.
QDBusMessage CallKWin(const char* method, const QList<QVariant>& arguments) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kKWinService, kScriptingPath, kScriptingInterface, method);
  call.setArguments(arguments);
  return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
}

}  // namespace

// The object the script calls: Activated(pid, resourceClass, resourceName).
class KWinFocusSource::Receiver final : public QDBusVirtualObject {
 public:
  explicit Receiver(std::function<void(const FocusedApp&)> onFocus)
      : onFocus_(std::move(onFocus)) {}
  // Describes the single Activated(int, string, string) method, so the call the script makes
  // matches what handleMessage accepts.
  QString introspect(const QString&) const override {
    return QStringLiteral(
        "<interface name=\"com.brenmor.tarsel.Focus\"><method name=\"Activated\">"
        "<arg name=\"pid\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"resourceClass\" type=\"s\" direction=\"in\"/>"
        "<arg name=\"resourceName\" type=\"s\" direction=\"in\"/></method></interface>");
  }
  // Returning false for any other member or argument count leaves the message unhandled by this
  // object.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QLatin1String("Activated") || message.arguments().size() != 3) {
      return false;
    }
    const QList<QVariant> args = message.arguments();
    // The script sends 0 when the window has no pid, and this skips the /proc lookup.
    const qlonglong pid = args[0].toLongLong();
    FocusedApp app;
    if (pid > 0) {
      app.ownWindow = pid == ::getpid();
      std::error_code error;
      // Fails when the process has exited or its link cannot be read. The executable then stays
      // empty and the resource names are used instead.
      const std::filesystem::path exe =
          std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
      if (!error) app.executable = exe;
    }
    if (app.executable.empty()) {
      // resourceName goes first, then resourceClass. Empty names are dropped, so classNames can
      // hold zero, one or two entries.
      for (const QVariant& name : {args[2], args[1]}) {
        if (!name.toString().isEmpty()) app.classNames.push_back(name.toString().toStdString());
      }
    }
    // The reply goes out before the callback runs, so the caller does not wait on whatever the
    // callback does.
    if (message.isReplyRequired()) connection.send(message.createReply());
    if (onFocus_) onFocus_(app);
    return true;
  }

 private:
  std::function<void(const FocusedApp&)> onFocus_;
};

KWinFocusSource::KWinFocusSource(std::filesystem::path scriptFolder)
    : scriptFolder_(std::move(scriptFolder)) {}

KWinFocusSource::~KWinFocusSource() {
  Stop();
}

// busName is inserted as-is into a JavaScript string literal. The script uses windowActivated and
// activeWindow when the workspace has them, otherwise clientActivated and activeClient. It also
// reports the current window once at load.
std::string KWinFocusSource::Script(const std::string& busName) {
  const std::string call = "callDBus(\"" + busName + "\", \"" + kFocusObjectPath + "\", \"" +
                           kFocusInterface + "\", \"Activated\"";
  return "// Reports each activated window to the Tarsel keyboard utility.\n"
         "function report(w) {\n"
         "  if (!w) return;\n"
         "  " +
         call +
         ", w.pid || 0, w.resourceClass || \"\", w.resourceName || \"\");\n"
         "}\n"
         "if (workspace.windowActivated) {\n"
         "  workspace.windowActivated.connect(report);\n"
         "  report(workspace.activeWindow);\n"
         "} else {\n"
         "  workspace.clientActivated.connect(report);\n"
         "  report(workspace.activeClient);\n"
         "}\n";
}

bool KWinFocusSource::Start(std::function<void(const FocusedApp&)> onFocus) {
  // Start can be called again: any earlier registration and script are torn down first.
  Stop();
  const char* session = std::getenv("XDG_SESSION_TYPE");
  if (!session || std::string(session) != "wayland") {
    why_ = Why::NotWayland;
    return false;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    why_ = Why::NoBus;
    return false;
  }
  if (!bus.interface()->isServiceRegistered(kKWinService)) {
    why_ = Why::NoKWin;
    return false;
  }
  // The object is registered before the script is loaded, because the script reports the active
  // window as soon as it runs.
  auto receiver = std::make_unique<Receiver>(std::move(onFocus));
  if (!bus.registerVirtualObject(kFocusObjectPath, receiver.get())) {
    why_ = Why::NoBus;
    return false;
  }
  receiver_ = std::move(receiver);
  scriptFile_ = scriptFolder_ / "tarsel-follow-focus.js";
  {
    std::ofstream out(scriptFile_, std::ios::trunc);
    out << Script(bus.baseService().toStdString());
    // Stop here also unregisters the receiver that was just registered, leaving no half-started
    // state.
    if (!out.flush()) {
      Stop();
      why_ = Why::ScriptRefused;
      return false;
    }
  }
  // One left behind by an earlier run of the program would refuse the name.
  CallKWin("unloadScript", {QString(kKWinScriptName)});
  // KWin answers with a script id. A missing reply, missing argument or negative id all count as
  // refused.
  const QDBusMessage loaded = CallKWin(
      "loadScript", {QString::fromStdString(scriptFile_.string()), QString(kKWinScriptName)});
  if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty() ||
      loaded.arguments()[0].toInt() < 0) {
    Stop();
    why_ = Why::ScriptRefused;
    return false;
  }
  // Loading alone does not run the script; this call starts it.
  CallKWin("start", {});
  why_ = Why::None;
  return true;
}

void KWinFocusSource::Stop() {
  // Returns early unless Start got past registration, so calling it twice or before Start does
  // nothing. why_ is left as it was.
  if (!receiver_) return;
  CallKWin("unloadScript", {QString(kKWinScriptName)});
  QDBusConnection::sessionBus().unregisterObject(kFocusObjectPath);
  receiver_.reset();
  std::error_code ignored;
  if (!scriptFile_.empty()) std::filesystem::remove(scriptFile_, ignored);
  scriptFile_.clear();
}

// Each text begins with a space or a full-width parenthesis, so it can be appended straight after
// a label.
std::u16string KWinFocusSource::WhyUnavailable(bool chinese) const {
  switch (why_) {
    case Why::None:
      return u"";
    case Why::NotWayland:
      return chinese ? u"（不是 Wayland 会话）" : u" (not a Wayland session)";
    case Why::NoBus:
      return chinese ? u"（没有会话总线）" : u" (no session bus)";
    case Why::NoKWin:
      return chinese ? u"（此 Wayland 桌面不告知焦点窗口；KDE Plasma 可以）"
                     : u" (this Wayland desktop does not tell the focused window; KDE Plasma does)";
    case Why::ScriptRefused:
      return chinese ? u"（KWin 未加载焦点脚本）" : u" (KWin did not load the focus script)";
  }
  return u"";
}

}  // namespace tarsel
