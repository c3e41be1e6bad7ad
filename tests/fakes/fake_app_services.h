// The desktop around the main window as fakes (dialogs, tray, shell, launcher, settings,
// single-instance guard, device notices), handed out as the one AppServices the window takes or
// as the desktop the program's wiring takes.
// The window factory, the keyboard and the program folder differ from test to test, so the caller
// brings those.
#pragma once

#include <filesystem>

#include "app/program.h"
#include "fakes/fake_key_source.h"
#include "fakes/fake_services.h"
#include "mainwindow/app_services.h"

namespace tarsel::testing {

struct FakeServices {
  FakeDialogs dialogs;
  FakeTray tray;
  FakeShell shell;
  FakeLauncher launcher;
  FakeSettings settings;
  FakeInstanceGuard guard;
  FakeDeviceChangeSource deviceChanges;
  FakeKeySource keys;

  AppServices With(WindowFactory& windows, KeyboardSession& device,
                   const std::filesystem::path& programFolder) {
    // A test folder holds the skins and the data files together, as a build tree does.
    return {windows, dialogs,       tray,   shell,         launcher,      settings,
            guard,   deviceChanges, device, programFolder, programFolder, {}};
  }
  // The same without the keyboard, for the program's own wiring.
  ProgramDesktop Desktop(WindowFactory& windows, const std::filesystem::path& programFolder) {
    return {windows, dialogs,       tray, shell,         launcher,      settings,
            guard,   deviceChanges, keys, programFolder, programFolder, "/nonexistent-home",
            {}};
  }
};

}  // namespace tarsel::testing
