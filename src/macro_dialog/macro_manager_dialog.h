// The macro manager as the main window knows it. The program's wiring supplies the dialog.
#pragma once

#include <optional>

#include "macro/macro_library.h"
#include "skin/dialog_owner.h"

namespace tarsel {

class MacroManagerDialog {
 public:
  virtual ~MacroManagerDialog() = default;
  // Runs the dialog modally over owner. It edits a working copy of library and copies it back
  // into library only when it ends with OK, and then tells where the macros of the keyboard's
  // slots went (keys assigned to them follow); the main window then packs the macros into the
  // keyboard's slots and saves the files. Cancel leaves library untouched and returns nothing.
  virtual std::optional<MacroSlotMoves> Run(const DialogOwner& owner, MacroLibrary& library) = 0;
};

}  // namespace tarsel
