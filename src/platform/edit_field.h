// Edit-field port: a native single-line edit placed over a skinned window.
//
// A core window class asks its WindowHost for an edit with CreateEditField, at a rectangle in
// client pixels, and keeps the returned object for as long as the edit should exist; destroying
// it removes the edit from the window without any further notice. Everything the user does in
// the edit reaches the owner through EditFieldListener, always on the UI thread and always after
// the edit's own state (text, focus) has changed. A listener may destroy the edit from inside
// any notice.
//
// Limits hold for every way text gets in: typing, pasting, dropping and SetText. A text longer
// than the maximum length is cut at it; digits-only keeps out every character that is not 0-9
// (a pasted text with other characters is refused whole, as a typed one would be).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "platform/geometry.h"

namespace tarsel {

class EditField;

// Notices from an edit to its owner. fieldId is the id given at creation, so one listener can
// own several edits.
class EditFieldListener {
 public:
  virtual ~EditFieldListener() = default;
  // The text changed, by the user or by SetText.
  virtual void OnEditChanged(int /*fieldId*/) {}
  virtual void OnEditFocusGained(int /*fieldId*/) {}
  // Also when the window holding the edit loses the focus, and when the edit is hidden or
  // disabled while focused. Not sent when the edit is destroyed.
  virtual void OnEditFocusLost(int /*fieldId*/) {}
  // Enter or Escape released while the edit has the focus (auto-repeat ignored). In key-capture
  // mode keys go to the capture instead and these are not sent.
  virtual void OnEditEnter(int /*fieldId*/) {}
  virtual void OnEditEscape(int /*fieldId*/) {}
  // A right click in the edit at clientPoint (the window's client pixels): true when the owner
  // showed a menu of its own, so that the edit's standard menu does not show.
  virtual bool OnEditContextMenu(int /*fieldId*/, Point /*clientPoint*/) { return false; }
};

// How the edit looks and what it accepts; each can also be changed later.
struct EditFieldOptions {
  int fieldId = 0;
  int maxLength = 0;  // in UTF-16 code units; 0 = no limit
  bool digitsOnly = false;
  bool centred = false;
  bool border = false;  // a sunken frame, as an in-place editor over a list row
  Rgb textColour{0, 0, 0};
  // Fill behind the text; none = transparent, the skin shows through.
  std::optional<Rgb> background = Rgb{255, 255, 255};
  TextStyle font{};  // the face is read during the call only
};

class EditField {
 public:
  virtual ~EditField() = default;

  virtual int FieldId() const = 0;

  // Replaces the text (cut at the limits as typing would be) and sends OnEditChanged when it
  // differs.
  virtual void SetText(std::u16string_view text) = 0;
  virtual std::u16string Text() const = 0;
  virtual void SelectAll() = 0;
  virtual void MoveCaretToEnd() = 0;

  // Takes the keyboard focus (OnEditFocusGained follows unless it already had it).
  virtual void SetFocus() = 0;
  virtual bool HasFocus() const = 0;

  virtual void SetEnabled(bool enabled) = 0;
  virtual bool IsEnabled() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetGeometry(Rect clientRect) = 0;
  virtual Rect Geometry() const = 0;

  virtual void SetColours(Rgb text, std::optional<Rgb> background) = 0;
  virtual void SetFont(const TextStyle& font) = 0;
  // 0 = no limit; a longer current text is cut at the new limit.
  virtual void SetMaxLength(int maxLength) = 0;
  virtual void SetDigitsOnly(bool digitsOnly) = 0;
  virtual void SetCentred(bool centred) = 0;

  // Key-capture mode, for windows that capture keys while the edit has the focus: the edit keeps
  // its focus and shows what the owner writes with SetText, but no key the user presses changes
  // its text (not even auto-repeats of a held key), and no Enter or Escape notice is sent.
  virtual void SetKeyCapture(bool capture) = 0;
  virtual bool KeyCapture() const = 0;
};

}  // namespace tarsel
