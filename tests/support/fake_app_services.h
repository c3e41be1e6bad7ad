// The desktop around the main window as fakes (dialogs, tray, shell, launcher, settings,
// single-instance guard, device notices), handed out as the one AppServices the window takes or
// as the desktop the program's wiring takes.
// The window factory, the keyboard and the program folder differ from test to test, so the caller
// brings those.
#pragma once

#include <filesystem>

#include "mainwindow/app_services.h"
#include "support/fake_key_source.h"
#include "support/fake_services.h"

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
    return {Desktop(windows, programFolder), device};
  }
  // The same without the keyboard, for the program's own wiring; keySource stands for the fake
  // key source where a test records real keys.
  ProgramDesktop Desktop(WindowFactory& windows, const std::filesystem::path& programFolder,
                         KeySource* keySource = nullptr) {
    // A test folder holds the skins and the data files together, as a build tree does.
    return {.windows = windows,
            .dialogs = dialogs,
            .tray = tray,
            .shell = shell,
            .launcher = launcher,
            .settings = settings,
            .instanceGuard = guard,
            .deviceChanges = deviceChanges,
            .keys = keySource ? *keySource : keys,
            .programFolder = programFolder,
            .resourceFolder = programFolder,
            .homeFolder = "/nonexistent-home",
            .autostart = {}};
  }
};

}  // namespace tarsel::testing
