// The main window with its full content over fakes, in a temporary program folder, starting from
// a keyboard in its factory state.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/key_rects.h"
#include "config/key_table.h"
#include "config/keymap_file.h"
#include "fakes/factory_configuration.h"
#include "fakes/fake_app_services.h"
#include "fakes/fake_dialog_ports.h"
#include "fakes/fake_host.h"
#include "fakes/fake_keyboard_session.h"
#include "macro/macro_library.h"
#include "main_window_fixture.h"
#include "mainwindow/keyboard_session.h"
#include "mainwindow/main_window.h"

namespace tarsel::testing {

class ContentTest : public ::testing::Test, protected FakeServices {
 protected:
  ContentTest() { dlg.Attach(host); }
  // Start-up with the keyboard's state already in keymap.bin, so the window shows it.
  void Start(const std::function<void(Configuration&)>& edit = {}) {
    Configuration initial;
    MakeFactoryConfiguration(initial);
    if (edit) edit(initial);
    ASSERT_TRUE(SaveKeymapFile(initial, folder.path(), KeymapSource::Live).ok());
    dlg.OnInitDialog();
    host.Repaint();
    device.calls.clear();  // the start-up's own opening of the keyboard
  }
  MainWindowState& state() { return dlg.state(); }
  DeviceStateBlock& block() { return config->block; }
  std::vector<uint8_t> KeymapBytes() const { return ReadAll(folder.path() / "keymap.bin"); }
  std::vector<uint8_t> Serialized(KeymapSource source) const {
    const bool saved = source == KeymapSource::Saved;
    return SerializeKeymap(saved ? config->savedBlock : config->block,
                           saved ? config->savedStore : config->store);
  }

  TempFolder folder;
  FakeWindowFactory windows;
  FakeKeyboardSession device;
  FakeMainDialogs mainDialogs;
  std::vector<std::chrono::milliseconds> pauses;
  AppServices services = With(windows, device, folder.path());
  std::unique_ptr<Configuration> config = std::make_unique<Configuration>();
  std::unique_ptr<MacroLibrary> library = std::make_unique<MacroLibrary>();
  CVelkanDlg dlg{services, *config, *library, mainDialogs.Ports(),
                 [this](std::chrono::milliseconds d) { pauses.push_back(d); }};
  FakeWindowHost host{dlg};
};

// Main-window point of key index k's centre.
inline Point KeyCentre(std::size_t k) {
  const Rect& r = kKeyRects[k].rect;
  return {kKeyPictureOrigin.x + (r.left + r.right) / 2,
          kKeyPictureOrigin.y + (r.top + r.bottom) / 2};
}

}  // namespace tarsel::testing
