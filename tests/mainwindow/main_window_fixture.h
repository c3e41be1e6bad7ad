// A main window over fakes in a temporary program folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "support/fake_host.h"
#include "support/file_bytes.h"
#include "support/main_window_rig.h"
#include "support/temp_folder.h"

namespace tarsel::testing {

class MainWindowTest : public ::testing::Test,
                       protected MainWindowRig<TempFolder, FakeWindowFactory> {
 protected:
  void Start() {
    dlg.Attach(host);
    dlg.OnInitDialog();
  }
  std::filesystem::path Keymap() const { return folder.path() / "keymap.bin"; }

  FakeWindowHost host{dlg};
};

}  // namespace tarsel::testing
