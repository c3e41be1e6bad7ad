// The program's own wiring in this process on the Qt adapter, with the simulator as the only
// keyboard and fakes for the desktop's tray, dialogs and device notices: what the end-to-end
// tests drive with real widgets, real mouse events and real reports.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/program.h"
#include "device/composite_hid_transport.h"
#include "qt/window/qt_window_host.h"
#include "service/served_program.h"
#include "sim_socket_transport.h"
#include "support/event_loop.h"
#include "support/fake_app_services.h"
#include "support/main_window_probe.h"

namespace tarsel::testing {

// Processes events until done() holds; bounded. Rests a little between rounds so that the
// simulator's process gets the machine too.
template <typename Done>
bool RunBesideSimulator(Done done, int ms = 10000) {
  return RunUntil(std::move(done), ms, std::chrono::milliseconds(5));
}

struct WiredProgramOptions {
  // The Language setting, or none.
  const char* language = nullptr;
  // The key source, where a test records real keys; the fake one otherwise.
  KeySource* keys = nullptr;
  // Where the focused application comes from, and the settings file beside it; none otherwise.
  FocusSource* focus = nullptr;
  std::filesystem::path settingsFile = {};
  // Sees every report to and from the keyboard (from the listener's thread too).
  ReportLogger logger = {};
  // Where the program serves tarselctl, as the real program does; none when empty.
  std::filesystem::path controlSocket = {};
};

class WiredProgram {
 public:
  WiredProgram(const std::filesystem::path& programFolder, const std::filesystem::path& simFolder,
               WiredProgramOptions options = {}) {
    transport_.Add(std::make_unique<SimSocketTransport>(simFolder.string()));
    if (options.language) desktop_.settings.values["Language"] = options.language;
    ProgramDesktop desktop = desktop_.Desktop(windows_, programFolder, options.keys);
    desktop.focus = options.focus;
    desktop.settingsFile = options.settingsFile;
    desktop.keyboardEvents = [this](const std::string& event) {
      if (served_) served_->OnKeyboardEvent(event);
    };
    const OpenedKeyboard::Schedule schedule = [](std::chrono::milliseconds delay,
                                                 std::function<void()> task) {
      QTimer::singleShot(delay, QCoreApplication::instance(), std::move(task));
    };
    program_ = std::make_unique<TarselProgram>(transport_, desktop, schedule, options.logger);
    if (!options.controlSocket.empty()) {
      served_ = std::make_unique<ServedProgram>(
          *program_, options.controlSocket,
          [](std::function<void()> task) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task),
                                      Qt::QueuedConnection);
          },
          schedule);
      serveProblem_ = served_->Start();
    }
    program_->app().Open();
  }
  ~WiredProgram() {
    served_.reset();
    program_->app().Close();
  }
  WiredProgram(const WiredProgram&) = delete;
  WiredProgram& operator=(const WiredProgram&) = delete;

  // The initial read has arrived and been shown.
  bool WaitForKeyboard() {
    const bool read = RunBesideSimulator([this] { return config().block.effect != 0; });
    RunBesideSimulator([] { return false; }, 200);
    return read;
  }
  QWidget& Widget() { return static_cast<QtWindowHost&>(host()).Widget(); }
  Configuration& config() { return program_->app().config(); }
  CVelkanDlg& dlg() { return *program_->app().window(); }
  MainWindowProbe probe() { return MainWindowProbe(dlg()); }
  KeyboardSession& session() { return program_->session(); }
  WindowHost& host() { return *program_->app().host(); }
  FakeDialogs& dialogs() { return desktop_.dialogs; }
  // Why the control socket could not be served, when it was asked for and could not.
  const std::optional<std::string>& ServeProblem() const { return serveProblem_; }
  FakeTray& tray() { return desktop_.tray; }

 private:
  CompositeHidTransport transport_;
  QtWindowFactory windows_;
  FakeServices desktop_;
  std::unique_ptr<TarselProgram> program_;
  std::unique_ptr<ServedProgram> served_;
  std::optional<std::string> serveProblem_;
};

}  // namespace tarsel::testing
