// The tarsel program: the keyboard's configuration utility on the Qt desktop.
#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/composite_device_change_source.h"
#include "app/first_working_focus_source.h"
#include "app/program.h"
#include "config/autostart_entry.h"
#include "config/language.h"
#include "config/program_folder.h"
#include "config/user_folders.h"
#include "device/link_report_log.h"
#include "keyboards/keyboard_sources.h"
#include "platform/system_clock.h"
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
#include "qt/program/qt_sdk_hooks.h"
#include "qt/program/session_bus_warm_up.h"
#include "qt/program/termination_signals.h"
#include "qt/settings/qt_settings_reader.h"
#include "qt/settings/toolkit_translations.h"
#include "qt/tray/qt_tray.h"
#include "qt/window/qt_window_host.h"
#include "sdkserver/sdk_service.h"
#include "service/served_program.h"
#include "tarsel_version.h"

namespace {

// The tray's switch for sharing the lighting reaches the SDK service, which can only be made once
// the program (its keyboard's owner) exists, after the desktop was handed to it.
class SharingOnceMade final : public tarsel::SdkSharing {
 public:
  void Target(tarsel::SdkSharing& target) { target_ = &target; }
  bool On() const override { return target_ && target_->On(); }
  std::optional<std::string> SetOn(bool on) override {
    if (!target_) return std::string("the program is still starting");
    return target_->SetOn(on);
  }

 private:
  tarsel::SdkSharing* target_ = nullptr;
};

// What only the instance that runs does, once it has claimed the instance: a second start only
// brings the first window forward, and must neither empty the running one's report log nor take
// its control socket.
class OnClaim final : public tarsel::SingleInstanceGuard {
 public:
  OnClaim(tarsel::SingleInstanceGuard& guard, std::function<void()> claimed)
      : guard_(guard), claimed_(std::move(claimed)) {}
  bool Claim(std::string_view name, std::function<void()> onActivate) override {
    if (!guard_.Claim(name, std::move(onActivate))) return false;
    claimed_();
    return true;
  }

 private:
  tarsel::SingleInstanceGuard& guard_;
  std::function<void()> claimed_;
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

// Help, the version and a mistyped option are answered without a display: the exit code, or none
// when the program is to run.
std::optional<int> AnswerWithoutToolkit(
    const std::variant<tarsel::ProgramOptions, tarsel::OptionProblem>& parsed) {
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
  return std::nullopt;
}

void NameTheApplication() {
  QApplication::setApplicationName(QStringLiteral("Tarsel Gaming Keyboard"));
  // Ties the window to its installed desktop entry (icon and name on the desktop).
  QApplication::setDesktopFileName(QStringLiteral("com.brenmor.tarsel"));
  // The window hides to the tray; only the main window's end ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
}

// Message boxes and the file and colour pickers speak the window's language.
void InstallToolkitTranslations(tarsel::ToolkitTranslations& texts,
                                const tarsel::QtSettingsReader& settings) {
  if (!texts.Install(tarsel::ReadLanguage(settings))) {
    std::fputs(
        "tarsel: the toolkit's Chinese translations are missing (Debian package "
        "qt6-translations-l10n); dialog buttons stay in English\n",
        stderr);
  }
}

// The folders of the data files and the skins, the data folder made; none, told on stderr, when
// there is no home folder.
std::optional<tarsel::ProgramFolders> PrepareProgramFolders() {
  tarsel::ProgramFolders folders = tarsel::FindProgramFolders();
  if (folders.data.empty()) {
    // Never fall back to the working directory for the user's files.
    std::fputs("tarsel: no home folder for the data files: set HOME or XDG_DATA_HOME\n", stderr);
    return std::nullopt;
  }
  if (const int error = tarsel::PrepareDataFolder(folders); error != 0) {
    // The window still runs; each failed save of a data file is told there too.
    std::fprintf(stderr, "tarsel: cannot create the data folder %s: %s\n", folders.data.c_str(),
                 std::strerror(error));
  }
  return folders;
}

// The file the settings store reads Language from; FollowFocus sits beside it.
std::filesystem::path SettingsFilePath() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brenmor"))
      .fileName()
      .toStdString();
}

void ScheduleOnUiThread(std::chrono::milliseconds delay, std::function<void()> task) {
  QTimer::singleShot(delay, QCoreApplication::instance(), std::move(task));
}

void PostToUiThread(std::function<void()> task) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

// Open dialogs end (as cancelled) before the window's end, which waits for their loops.
void CloseModalDialogs() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isModal() && w->isVisible()) w->close();
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  // Read before the toolkit starts, so that help and a mistyped option are answered without a
  // display; the toolkit's own options pass through to it.
  const auto parsed = tarsel::ParseProgramOptions(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(std::max(argc - 1, 0))));
  if (const std::optional<int> exitCode = AnswerWithoutToolkit(parsed)) return *exitCode;
  const tarsel::ProgramOptions& options = std::get<tarsel::ProgramOptions>(parsed);
  using namespace tarsel;
  // The skin pictures are decoded on the second core while the toolkit connects to the display
  // (where they are and in which language is known without it): the window sizes itself to its
  // background and draws its first frame from them.
  QtSettingsReader settings;
  std::future<std::vector<PictureCache::Decoded>> skinPictures = std::async(
      std::launch::async,
      [folder = SkinFolder(FindProgramFolders().resources, ReadLanguage(settings)).string()] {
        return PictureCache::DecodeFolder(folder);
      });
  QApplication app(argc, argv);
  const std::optional<std::string> reportLogPath = options.reportLogPath;
  NameTheApplication();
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
  ToolkitTranslations toolkitTexts;
  InstallToolkitTranslations(toolkitTexts, settings);
  LocalSocketInstanceGuard instanceGuard;
  // Made once the program runs (below); the instance is claimed inside the window's start.
  std::function<void()> startServing;
  OnClaim guard(instanceGuard, [&] {
    // A log that cannot be written has been told on stderr; the program runs without it.
    if (reportLogPath) (void)reportLog.Open(*reportLogPath);
    if (startServing) startServing();
  });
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
  const std::optional<ProgramFolders> found = PrepareProgramFolders();
  if (!found) return 1;
  const ProgramFolders& folders = *found;
  ProgramDesktop desktop{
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
      .settingsFile = SettingsFilePath()};
  const OpenedKeyboard::Schedule schedule = ScheduleOnUiThread;
  // The window tells the keyboard's events to tarselctl's watches, through the server below.
  std::function<void(const std::string&)> toWatchers;
  SharingOnceMade sharing;
  desktop.sdkSharing = &sharing;
  desktop.keyboardEvents = [&toWatchers](const std::string& event) {
    if (toWatchers) toWatchers(event);
  };
  TarselProgram program(*transport, desktop, schedule,
                        reportLogPath ? reportLog.Logger() : ReportLogger{});
  // The program owns the keyboard while it runs: tarselctl's keyboard commands come here.
  ServedProgram served(program, DefaultControlSocketPath(), PostToUiThread, schedule);
  toWatchers = [&served](const std::string& event) { served.OnKeyboardEvent(event); };
  // RGB programs drive the lighting through the same owner, when the user switches it on.
  SystemClock sdkClock;
  SdkService sdk(
      served.keyboard(), sdkClock,
      QtSdkServiceHooks(
          tray, desktop.settingsFile,
          QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString(),
          ReadLanguage(settings) == Language::Chinese));
  sharing.Target(sdk);
  // The settings are taken without a restart, also when the file is written in place or made
  // later: the folder is made now if there is none yet (it is the user's configuration folder).
  QtFileWatch sdkSettingsWatch;
  std::error_code noSettingsFolder;
  std::filesystem::create_directories(desktop.settingsFile.parent_path(), noSettingsFolder);
  if (!sdkSettingsWatch.Watch({desktop.settingsFile.parent_path(), desktop.settingsFile},
                              [&sdk] { sdk.Reload(); })) {
    std::fprintf(stderr,
                 "tarsel: %s cannot be watched (%s): changes of SdkServer and the other sharing "
                 "settings count from the next start\n",
                 desktop.settingsFile.c_str(),
                 noSettingsFolder ? noSettingsFolder.message().c_str() : "the system refused");
  }
  startServing = [&served, &sdk] {
    // Without the socket tarselctl opens the keyboard itself, after the program lets go of it.
    if (const auto problem = served.Start()) {
      std::fprintf(stderr, "tarsel: tarselctl cannot reach this program: %s\n", problem->c_str());
    }
    sdk.Reload();
  };
  // A request to terminate ends the program as the tray's Exit does. Open dialogs are closed
  // (as cancelled) first, since the window's end waits for the dialog loops inside it.
  const TerminationSignals termination([&program] {
    CloseModalDialogs();
    program.app().RequestExit();
  });
  windows.Pictures().Adopt(skinPictures.get());
  program.app().InitInstance();
  return 0;
}
