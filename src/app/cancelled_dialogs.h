// Stand-ins for the three dialogs until each is available: every run ends as if cancelled.
#pragma once

#include <optional>

#include "keyassign_dialog/key_assignment_dialog.h"
#include "macro_dialog/macro_manager_dialog.h"
#include "profiles_dialog/profile_manager_dialog.h"

namespace tarsel {

class CancelledKeyAssignmentDialog final : public KeyAssignmentDialog {
 public:
  std::optional<PendingAssignment> Run(const DialogOwner&, const KeyAssignmentRequest&,
                                       const MacroLibrary&) override {
    return std::nullopt;
  }
};

class CancelledMacroManagerDialog final : public MacroManagerDialog {
 public:
  std::optional<MacroSlotMoves> Run(const DialogOwner&, MacroLibrary&) override {
    return std::nullopt;
  }
};

class CancelledProfileManagerDialog final : public ProfileManagerDialog {
 public:
  void Run(const DialogOwner&, Configuration&) override {}
};

}  // namespace tarsel
