#include "skin/edit_helper.h"

#include "platform/messages.h"

namespace tarsel {

EditField& CEditHelper::Create(WindowHost& host, Rect clientRect, EditFieldOptions options) {
  options.fieldId = kControlId;
  field_.reset();
  field_ = host.CreateEditField(clientRect, options, *this);
  return *field_;
}

void CEditHelper::OnEditEnter(int) {
  End(1);
}

void CEditHelper::OnEditEscape(int) {
  End(0);
}

void CEditHelper::OnEditFocusLost(int) {
  End(1);
}

void CEditHelper::End(uintptr_t keep) {
  // The parent usually destroys the edit while handling this; nothing here touches it after.
  if (field_) parent_.OnMessage(WM_EDIT_END, keep, 0);
}

}  // namespace tarsel
