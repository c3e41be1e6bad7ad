// A main window over fakes in a temporary program folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "config/file_bytes.h"
#include "config/temp_folder.h"
#include "fakes/fake_app_services.h"
#include "fakes/fake_dialog_ports.h"
#include "fakes/fake_host.h"
#include "fakes/fake_keyboard_session.h"
#include "macro/macro_library.h"
#include "mainwindow/app_services.h"
#include "mainwindow/main_window.h"

namespace tarsel::testing {

class MainWindowTest : public ::testing::Test, protected FakeServices {
 protected:
  void Start() {
    dlg.Attach(host);
    dlg.OnInitDialog();
  }
  std::filesystem::path Keymap() const { return folder.path() / "keymap.bin"; }

  TempFolder folder;
  FakeWindowFactory windows;
  FakeKeyboardSession device;
  AppServices services = With(windows, device, folder.path());
  std::unique_ptr<Configuration> config = std::make_unique<Configuration>();
  std::unique_ptr<MacroLibrary> library = std::make_unique<MacroLibrary>();
  FakeMainDialogs dialogPorts;
  CVelkanDlg dlg{services, *config, *library, dialogPorts.Ports()};
  FakeWindowHost host{dlg};
};

}  // namespace tarsel::testing
