// What the window starts on the desktop rather than on the keyboard: the program a host-action
// key names, the home page, the updater, and the start-at-login entry.
#pragma once

#include <cstdint>

#include "config/configuration.h"
#include "mainwindow/app_services.h"
#include "mainwindow/failure_reports.h"
#include "mainwindow/keymap_keeper.h"

namespace tarsel {

inline constexpr char kHomePageUrl[] = "https://www.brenmor.example/";

class DesktopActions {
 public:
  // All of them must outlive the actions.
  DesktopActions(const ProgramDesktop& desktop, Configuration& config, KeymapKeeper& keymap,
                 FailureReports& reports)
      : desktop_(desktop), config_(config), keymap_(keymap), reports_(reports) {}

  // A key the keyboard reported for a host action: opens the path keymap.bin now gives it (another
  // program may have changed it), and says when that failed.
  void CarryOutHostAction(uint8_t keyCode);
  void OpenHomePage();
  void LaunchUpdater();
  bool AutostartOn() const;
  // Writes or removes the start-at-login entry; a failure is told in a message box.
  void SetAutostart(bool on);

 private:
  const ProgramDesktop& desktop_;
  Configuration& config_;
  KeymapKeeper& keymap_;
  FailureReports& reports_;
};

}  // namespace tarsel
