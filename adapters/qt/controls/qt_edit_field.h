// The edit-field port over a QLineEdit child of a skinned window.
#pragma once

#include <QLineEdit>
#include <QPointer>

#include "platform/edit_field.h"

namespace tarsel {

class QtEditField;

// The line edit itself; it reports to its QtEditField while that exists.
class EditWidget final : public QLineEdit {
 public:
  EditWidget(QtEditField& owner, QWidget& parent);
  void Detach() { owner_ = nullptr; }

 protected:
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QtEditField* owner_;
};

class QtEditField final : public EditField {
 public:
  QtEditField(QWidget& parent, Rect clientRect, const EditFieldOptions& options,
              EditFieldListener& listener);
  ~QtEditField() override;

  int FieldId() const override { return fieldId_; }
  void SetText(std::u16string_view text) override;
  std::u16string Text() const override;
  void SelectAll() override;
  void MoveCaretToEnd() override;
  void SetFocus() override;
  bool HasFocus() const override;
  void SetEnabled(bool enabled) override;
  bool IsEnabled() const override;
  void SetVisible(bool visible) override;
  bool IsVisible() const override;
  void SetGeometry(Rect clientRect) override;
  Rect Geometry() const override;
  void SetColours(Rgb text, std::optional<Rgb> background) override;
  void SetFont(const TextStyle& font) override;
  void SetMaxLength(int maxLength) override;
  void SetDigitsOnly(bool digitsOnly) override;
  void SetCentred(bool centred) override;
  void SetKeyCapture(bool capture) override;
  bool KeyCapture() const override;

  QLineEdit* Widget() const { return widget_; }

 private:
  friend class EditWidget;
  int fieldId_;
  EditFieldListener& listener_;
  // Owned by the parent window; deleted later so an edit may be destroyed from its own notice.
  QPointer<EditWidget> widget_;
};

}  // namespace tarsel
