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
#include "device/keyboard_session.h"
#include "main_window_fixture.h"
#include "support/factory_configuration.h"
#include "support/fake_host.h"
#include "support/main_window_rig.h"
#include "support/temp_folder.h"

namespace tarsel::testing {

class ContentTest : public ::testing::Test, protected MainWindowRig<TempFolder, FakeWindowFactory> {
 protected:
  ContentTest() : MainWindowRig([this](std::chrono::milliseconds d) { pauses.push_back(d); }) {
    dlg.Attach(host);
  }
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
  MainWindowState& state() { return probe.state(); }
  DeviceStateBlock& block() { return config->block; }
  std::vector<uint8_t> KeymapBytes() const { return ReadAll(folder.path() / "keymap.bin"); }
  std::vector<uint8_t> Serialized(KeymapSource source) const {
    const bool saved = source == KeymapSource::Saved;
    return SerializeKeymap(saved ? config->savedBlock : config->block,
                           saved ? config->savedStore : config->store);
  }

  std::vector<std::chrono::milliseconds> pauses;
  FakeWindowHost host{dlg};
};

// Main-window point of key index k's centre.
inline Point KeyCentre(std::size_t k) {
  const Rect& r = kKeyRects[k].rect;
  return {kKeyPictureOrigin.x + (r.left + r.right) / 2,
          kKeyPictureOrigin.y + (r.top + r.bottom) / 2};
}

}  // namespace tarsel::testing
