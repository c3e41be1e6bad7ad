// The key-assignment dialog as the main window knows it: it is run for one key and hands back
// the user's choice when it ends with OK. The program's wiring supplies the dialog.
#pragma once

#include <cstdint>
#include <optional>

#include "config/action_store.h"
#include "keyassign/assignment_compiler.h"
#include "macro/macro_library.h"
#include "skin/dialog_owner.h"

namespace tarsel {

struct KeyAssignmentRequest {
  uint8_t keyIndex = 0;  // 0..107, the key clicked on the keyboard picture
  uint8_t keyCode = 0;   // the key's default key code
  uint8_t usage = 0;     // that key code's HID usage
  // What the dialog shows first: a copy of the key's record and whether the key is enabled. The
  // dialog does not write the record; the compiler does, from the dialog's result.
  ActionRecord record{};
  bool keyEnabled = true;
};

class KeyAssignmentDialog {
 public:
  virtual ~KeyAssignmentDialog() = default;
  // Runs the dialog modally over owner for the request's key. library is the master macro
  // library, whose macros the dialog offers; it is not changed. Returns the assignment when the
  // dialog ended with OK (Save or Default), nullopt when it was cancelled or closed.
  virtual std::optional<PendingAssignment> Run(const DialogOwner& owner,
                                               const KeyAssignmentRequest& request,
                                               const MacroLibrary& library) = 0;
};

}  // namespace tarsel
