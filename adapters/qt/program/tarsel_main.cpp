// The tarsel program: the keyboard's configuration utility on the Qt desktop.
#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "app/composite_device_change_source.h"
#include "app/first_working_focus_source.h"
#include "app/program.h"
#include "config/autostart_entry.h"
#include "config/language.h"
#include "config/program_folder.h"
#include "config/user_folders.h"
#include "device/link_report_log.h"
#include "keyboards/keyboard_sources.h"
#include "posix/posix_shell.h"
#include "qt/dialogs/qt_dialogs.h"
#include "qt/focus/kwin_focus_source.h"
#include "qt/focus/qt_file_watch.h"
#include "qt/focus/x11_focus_source.h"
#include "qt/instance/local_socket_instance_guard.h"
#include "qt/keys/qt_key_source.h"
#include "qt/launcher/qt_launcher.h"
#include "qt/painting/picture_cache.h"
#include "qt/program/old_cache_files.h"
#include "qt/program/program_options.h"
#include "qt/program/session_bus_warm_up.h"
#include "qt/program/termination_signals.h"
#include "qt/settings/qt_settings_reader.h"
#include "qt/settings/toolkit_translations.h"
#include "qt/tray/qt_tray.h"
#include "qt/window/qt_window_host.h"
#include "tarsel_version.h"

namespace {

// Opens the report log once this process is the instance that runs: a second start only brings
// the first window forward, and must not empty the log of the one running.
class ReportLogOnClaim final : public tarsel::SingleInstanceGuard {
 public:
  ReportLogOnClaim(tarsel::SingleInstanceGuard& guard, tarsel::LinkReportLog& log,
                   std::optional<std::string> path)
      : guard_(guard), log_(log), path_(std::move(path)) {}
  bool Claim(std::string_view name, std::function<void()> onActivate) override {
    if (!guard_.Claim(name, std::move(onActivate))) return false;
    // A log that cannot be written has been told on stderr; the program runs without it.
    if (path_ && !log_.Open(*path_)) path_.reset();
    return true;
  }

 private:
  tarsel::SingleInstanceGuard& guard_;
  tarsel::LinkReportLog& log_;
  std::optional<std::string> path_;
};

constexpr char kHelp[] =
    "usage: tarsel [--log-reports FILE] [--help] [--version] [Qt options such as -platform NAME]\n"
    "\n"
    "The configuration utility of the Tarsel Gaming Keyboard: lighting, key functions, macros\n"
    "and profiles in a window; stays in the tray to carry out the programs, files and sounds\n"
    "bound to keys. A second start brings the running window to the front.\n"
    "\n"
    "  --log-reports FILE  write every report to and from the keyboard to FILE\n"
    "  --help              print this text\n"
    "  --version           print the version\n"
    "\n"
    "Files: keymap.bin, MacroDefine.bin and Configure/ beside the executable when its folder\n"
    "holds the skins (png/) and is writable; otherwise in $XDG_DATA_HOME/tarsel/\n"
    "(~/.local/share/tarsel/), with the skins and VER.bin read from the installation's\n"
    "share/tarsel/. `tarselctl folders` prints the folders in use.\n"
    "\n"
    "Language: `Language=chinese` in ~/.config/Brenmor.conf selects Chinese.\n"
    "\n"
    "Start at login: the tray menu, or `tarselctl autostart on|off`.\n";

}  // namespace

int main(int argc, char* argv[]) {
  // Read before the toolkit starts, so that help and a mistyped option are answered without a
  // display; the toolkit's own options pass through to it.
  const auto parsed = tarsel::ParseProgramOptions(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(std::max(argc - 1, 0))));
  if (const auto* problem = std::get_if<tarsel::OptionProblem>(&parsed)) {
    std::fprintf(stderr, "tarsel: %s\n", problem->message.c_str());
    return 2;
  }
  const tarsel::ProgramOptions& options = std::get<tarsel::ProgramOptions>(parsed);
  if (options.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("tarsel %s\n", tarsel::kTarselVersion);
    return 0;
  }
  using namespace tarsel;
  // The skin pictures are decoded on the second core while the toolkit connects to the display
  // (where they are and in which language is known without it): the window sizes itself to its
  // background and draws its first frame from them.
  const ProgramFolders folders = FindProgramFolders();
  QtSettingsReader settings;
  std::future<std::vector<PictureCache::Decoded>> skinPictures =
      std::async(std::launch::async,
                 [folder = SkinFolder(folders.resources, ReadLanguage(settings)).string()] {
                   return PictureCache::DecodeFolder(folder);
                 });
  QApplication app(argc, argv);
  const std::optional<std::string> reportLogPath = options.reportLogPath;
  QApplication::setApplicationName(QStringLiteral("Tarsel Gaming Keyboard"));
  // Ties the window to its installed desktop entry (icon and name on the desktop).
  QApplication::setDesktopFileName(QStringLiteral("com.brenmor.tarsel"));
  // The window hides to the tray; only the main window's end ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  const UserEnvironment userEnvironment = ReadUserEnvironment();
  // The tray's check before the first frame asks the session bus; have the connection by then.
  const std::jthread busWarmUp = StartSessionBusWarmUp();
  RemoveOldCacheFiles(UserCacheHome(userEnvironment));

  const std::unique_ptr<HidTransport> transport = MakeKeyboardTransport();
  LinkReportLog reportLog("tarsel", std::cerr);

  QtWindowFactory windows;
  QtDialogs dialogs;
  QtTray tray;
  PosixShell shell;
  QtLauncher launcher;
  // Message boxes and the file and colour pickers speak the window's language.
  ToolkitTranslations toolkitTexts;
  if (!toolkitTexts.Install(ReadLanguage(settings))) {
    std::fputs(
        "tarsel: the toolkit's Chinese translations are missing (Debian package "
        "qt6-translations-l10n); dialog buttons stay in English\n",
        stderr);
  }
  LocalSocketInstanceGuard instanceGuard;
  ReportLogOnClaim guard(instanceGuard, reportLog, reportLogPath);
  const std::vector<std::unique_ptr<DeviceChangeSource>> changeSources =
      MakeKeyboardChangeSources();
  std::vector<DeviceChangeSource*> watched;
  for (const auto& source : changeSources) watched.push_back(source.get());
  CompositeDeviceChangeSource deviceChanges(std::move(watched));

  QtKeySource keys;
  // KWin's script on a Plasma Wayland session, else the X11 window manager's active window.
  KWinFocusSource kwinFocus(
      QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString());
  X11FocusSource x11Focus;
  FirstWorkingFocusSource focus({&kwinFocus, &x11Focus});
  QtFileWatch fileWatch;
  if (folders.data.empty()) {
    // Never fall back to the working directory for the user's files.
    std::fputs("tarsel: no home folder for the data files: set HOME or XDG_DATA_HOME\n", stderr);
    return 1;
  }
  if (const int error = PrepareDataFolder(folders); error != 0) {
    // The window still runs; each failed save of a data file is told there too.
    std::fprintf(stderr, "tarsel: cannot create the data folder %s: %s\n", folders.data.c_str(),
                 std::strerror(error));
  }
  const ProgramDesktop desktop{
      .windows = windows,
      .dialogs = dialogs,
      .tray = tray,
      .shell = shell,
      .launcher = launcher,
      .settings = settings,
      .instanceGuard = guard,
      .deviceChanges = deviceChanges,
      .keys = keys,
      .programFolder = folders.data,
      .resourceFolder = folders.resources,
      .homeFolder = QDir::homePath().toStdString(),
      .autostart = {AutostartEntryPath(userEnvironment), ProgramFolder() / "tarsel"},
      .focus = &focus,
      .fileWatch = &fileWatch,
      // The file the settings store reads Language from; FollowFocus sits beside it.
      .settingsFile =
          QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brenmor"))
              .fileName()
              .toStdString()};
  TarselProgram program(
      *transport, desktop,
      [](std::chrono::milliseconds delay, std::function<void()> task) {
        QTimer::singleShot(delay, QCoreApplication::instance(), std::move(task));
      },
      reportLogPath ? reportLog.Logger() : ReportLogger{});
  // A request to terminate ends the program as the tray's Exit does. Open dialogs are closed
  // (as cancelled) first, since the window's end waits for the dialog loops inside it.
  const TerminationSignals termination([&program] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isModal() && w->isVisible()) w->close();
    }
    program.app().RequestExit();
  });
  windows.Pictures().Adopt(skinPictures.get());
  program.app().InitInstance();
  return 0;
}
