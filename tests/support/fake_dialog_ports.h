// The main window's three dialogs as one scripted fake: what each run returns is set by the test,
// and every run is recorded.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "mainwindow/dialog_ports.h"

namespace tarsel::testing {

class FakeMainDialogs final : public KeyAssignmentDialog,
                              public MacroManagerDialog,
                              public ProfileManagerDialog {
 public:
  MainWindowDialogs Ports() { return {*this, *this, *this}; }

  std::optional<PendingAssignment> Run(const DialogOwner&, const KeyAssignmentRequest& request,
                                       const MacroLibrary&) override {
    keyRequests.push_back(request);
    if (onKeyDialog) onKeyDialog();
    return assignment;
  }
  std::optional<MacroSlotMoves> Run(const DialogOwner&, MacroLibrary&) override {
    ++macroRuns;
    if (onMacroManager) onMacroManager();
    if (!macroOk) return std::nullopt;
    return macroMoves;
  }
  void Run(const DialogOwner& owner, Configuration&) override {
    profileRects.push_back(owner.window.ScreenRect());
  }

  std::optional<PendingAssignment> assignment;
  std::function<void()> onKeyDialog;
  std::vector<KeyAssignmentRequest> keyRequests;
  bool macroOk = false;
  MacroSlotMoves macroMoves{};  // where macros went, when the run ends with OK
  std::function<void()> onMacroManager;
  int macroRuns = 0;
  std::vector<Rect> profileRects;
};

}  // namespace tarsel::testing
