// The profile manager as the main window knows it. The program's wiring supplies the dialog.
#pragma once

#include "config/configuration.h"
#include "skin/dialog_owner.h"

namespace tarsel {

class ProfileManagerDialog {
 public:
  virtual ~ProfileManagerDialog() = default;
  // Runs the dialog modally over owner, placed by the owner's screen rectangle. Loading a
  // profile may replace config's block and store; nothing is sent to the keyboard. The main
  // window refreshes itself afterwards, however the dialog ended.
  virtual void Run(const DialogOwner& owner, Configuration& config) = 0;
};

}  // namespace tarsel
