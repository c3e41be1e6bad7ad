// CEditHelper: the in-place editor a list opens over one of its rows.
//
// It owns the native edit (through the edit-field port) while an edit is open and tells its
// parent, synchronously, when editing is over: WM_EDIT_END with wParam 1 to keep the text (Enter
// released, or the edit lost the focus) or 0 to discard it (Escape released). The parent ends
// the edit in its handling, which destroys the native edit; a destroyed edit sends nothing more,
// and a late end notice finds no edit and is ignored, so an Escape followed by the loss of focus
// discards once and commits nothing.
//
// Dialogs do not use it directly: CTransparentListBox creates and ends it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/edit_field.h"
#include "platform/window_host.h"

namespace tarsel {

// Whoever receives WM_EDIT_END (the list that opened the edit).
class EditEndReceiver {
 public:
  virtual ~EditEndReceiver() = default;
  virtual intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};

class CEditHelper final : public EditFieldListener {
 public:
  static constexpr int kControlId = 1;

  explicit CEditHelper(EditEndReceiver& parent) : parent_(parent) {}
  CEditHelper(const CEditHelper&) = delete;
  CEditHelper& operator=(const CEditHelper&) = delete;

  // Creates the native edit on host at clientRect, replacing one that is open (silently).
  EditField& Create(WindowHost& host, Rect clientRect, EditFieldOptions options);
  // Removes the native edit without any notice.
  void Destroy() { field_.reset(); }
  bool HasWindow() const { return field_ != nullptr; }
  // The open native edit, or nullptr.
  EditField* Field() const { return field_.get(); }

  void OnEditEnter(int fieldId) override;
  void OnEditEscape(int fieldId) override;
  void OnEditFocusLost(int fieldId) override;

 private:
  void End(uintptr_t keep);

  EditEndReceiver& parent_;
  std::unique_ptr<EditField> field_;
};

}  // namespace tarsel
