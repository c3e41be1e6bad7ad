// The three modal dialogs the main window opens from its buttons and its keyboard picture, each
// known only through its port. They are long-lived and owned by the program's wiring.
#pragma once

#include "keyassign_dialog/key_assignment_dialog.h"
#include "macro_dialog/macro_manager_dialog.h"
#include "profiles_dialog/profile_manager_dialog.h"

namespace tarsel {

struct MainWindowDialogs {
  KeyAssignmentDialog& keyAssignment;
  MacroManagerDialog& macroManager;
  ProfileManagerDialog& profileManager;
};

}  // namespace tarsel
