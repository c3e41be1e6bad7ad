// The main window over fakes: the desktop, the keyboard session, an empty configuration and macro
// library, and the dialogs it opens. The program folder and the window factory are the fixture's
// choice (a temporary folder and fake windows, or skins and real Qt windows); the host stays with
// the fixture, which attaches it.
#pragma once

#include <filesystem>
#include <memory>
#include <utility>

#include "macro/macro_library.h"
#include "mainwindow/app_services.h"
#include "mainwindow/main_window.h"
#include "support/fake_app_services.h"
#include "support/fake_dialog_ports.h"
#include "support/fake_keyboard_session.h"
#include "support/main_window_probe.h"

namespace tarsel::testing {

template <typename ProgramFolder, typename Windows>
struct MainWindowRig : FakeServices {
  // Pauses of the window's flows go to pause; without one they take real time.
  explicit MainWindowRig(MainFlows::Pause pause = {})
      : dlg(services, *config, *library, dialogPorts.Ports(), std::move(pause)) {}

  ProgramFolder folder;
  Windows windows;
  FakeKeyboardSession device;
  AppServices services = With(windows, device, folder.path());
  std::unique_ptr<Configuration> config = std::make_unique<Configuration>();
  std::unique_ptr<MacroLibrary> library = std::make_unique<MacroLibrary>();
  FakeMainDialogs dialogPorts;
  CVelkanDlg dlg;
  // What tests look at inside the window.
  MainWindowProbe probe{dlg};
};

}  // namespace tarsel::testing
