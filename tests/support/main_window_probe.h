// What tests look at and do inside the main window that the program itself has no use for: its
// view state, its sliders, the entries its buttons and the tray reach.
#pragma once

#include "config/key_labels.h"
#include "mainwindow/main_window.h"

namespace tarsel::testing {

class MainWindowProbe {
 public:
  explicit MainWindowProbe(CVelkanDlg& dlg) : dlg_(dlg) {}

  // While one lives, the window counts as busy, as when a dialog is open.
  using BusyScope = CVelkanDlg::BusyScope;

  MainWindowState& state() const { return dlg_.state_; }
  MainFlows& flows() const { return dlg_.flows_; }
  CBitSlider& speedSlider() const { return dlg_.view_.speedSlider(); }
  CBitSlider& brightnessSlider() const { return dlg_.view_.brightnessSlider(); }
  CBitSlider& reportRateSlider() const { return dlg_.view_.reportRateSlider(); }
  const KeyLabels& keyLabels() const { return dlg_.keyLabels(); }
  // As after the block was replaced: the sliders show it.
  void SetSlidersFromBlock() const { dlg_.SetSlidersFromBlock(); }
  // The minimise button.
  void HideWindow() const { dlg_.HideWindow(); }
  // The help panel's rows.
  void OpenHomePage() const { dlg_.OpenHomePage(); }
  void LaunchUpdater() const { dlg_.LaunchUpdater(); }
  void StartFollowingFocus() const { dlg_.StartFollowingFocus(); }
  void StopFollowingFocus() const { dlg_.StopFollowingFocus(); }

 private:
  CVelkanDlg& dlg_;
};

}  // namespace tarsel::testing
