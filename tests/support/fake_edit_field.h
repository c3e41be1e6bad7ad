// Edit fields without a display: the limits the real edit enforces, a focus shared by the edits
// of one window, and helpers that act as the user (typing, pasting, Enter, Escape, a click
// elsewhere), each sending the notices the real edit sends.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/edit_field.h"

namespace tarsel::testing {

class FakeEditField;

// What the edits of one window share: which of them exist and which has the focus.
struct FakeEditFields {
  std::vector<FakeEditField*> live;
  FakeEditField* focused = nullptr;

  // The live edit with fieldId, or nullptr.
  FakeEditField* Find(int fieldId) const;
  int Count() const { return static_cast<int>(live.size()); }
  // The user clicks somewhere that takes the focus away from every edit.
  void ClickElsewhere();
};

class FakeEditField final : public EditField {
 public:
  FakeEditField(FakeEditFields& all, Rect rect, const EditFieldOptions& options,
                EditFieldListener& listener)
      : fontFace(options.font.face),
        all_(all),
        listener_(listener),
        rect_(rect),
        options_(options) {
    all_.live.push_back(this);
  }
  ~FakeEditField() override {
    // A destroyed edit says nothing more; the focus goes to no edit.
    if (all_.focused == this) all_.focused = nullptr;
    std::erase(all_.live, this);
  }

  int FieldId() const override { return options_.fieldId; }
  void SetText(std::u16string_view text) override {
    std::u16string t(text);
    if (options_.digitsOnly) std::erase_if(t, [](char16_t c) { return c < u'0' || c > u'9'; });
    Replace(Cut(std::move(t)));
  }
  std::u16string Text() const override { return text_; }
  void SelectAll() override { selectedAll = true; }
  void MoveCaretToEnd() override {
    selectedAll = false;
    caretAtEnd = true;
  }
  void SetFocus() override {
    if (all_.focused == this) return;
    if (FakeEditField* old = all_.focused) {
      all_.focused = nullptr;
      old->listener_.OnEditFocusLost(old->FieldId());
    }
    all_.focused = this;
    listener_.OnEditFocusGained(FieldId());
  }
  bool HasFocus() const override { return all_.focused == this; }
  void SetEnabled(bool enabled) override {
    enabled_ = enabled;
    if (!enabled) DropFocus();
  }
  bool IsEnabled() const override { return enabled_; }
  void SetVisible(bool visible) override {
    visible_ = visible;
    if (!visible) DropFocus();
  }
  bool IsVisible() const override { return visible_; }
  void SetGeometry(Rect rect) override { rect_ = rect; }
  Rect Geometry() const override { return rect_; }
  void SetColours(Rgb text, std::optional<Rgb> background) override {
    options_.textColour = text;
    options_.background = background;
  }
  void SetFont(const TextStyle& font) override {
    options_.font = font;
    fontFace = std::u16string(font.face);
  }
  void SetMaxLength(int maxLength) override {
    options_.maxLength = maxLength;
    Replace(Cut(text_));
  }
  void SetDigitsOnly(bool digitsOnly) override { options_.digitsOnly = digitsOnly; }
  void SetCentred(bool centred) override { options_.centred = centred; }
  void SetKeyCapture(bool capture) override { capture_ = capture; }
  bool KeyCapture() const override { return capture_; }

  const EditFieldOptions& Options() const { return options_; }

  // The user types or pastes text at the end (or over the whole text when all of it is
  // selected). Refused whole when it holds a non-digit in a digits-only edit; cut at the maximum
  // length; nothing at all in key-capture mode or when disabled.
  void Type(std::u16string_view typed) {
    if (capture_ || !enabled_) return;
    if (options_.digitsOnly &&
        std::any_of(typed.begin(), typed.end(), [](char16_t c) { return c < u'0' || c > u'9'; })) {
      return;
    }
    std::u16string t = selectedAll ? std::u16string(typed) : text_ + std::u16string(typed);
    selectedAll = false;
    Replace(Cut(std::move(t)));
  }
  void Paste(std::u16string_view pasted) { Type(pasted); }
  // A right click at the edit's centre: the owner's menu, or (when it shows none) the edit's own.
  bool RightClick() {
    const Point centre{(rect_.left + rect_.right) / 2, (rect_.top + rect_.bottom) / 2};
    return listener_.OnEditContextMenu(FieldId(), centre);
  }
  // Releases of Enter and Escape while focused; nothing in key-capture mode.
  void ReleaseEnter() {
    if (!capture_ && HasFocus()) listener_.OnEditEnter(FieldId());
  }
  void ReleaseEscape() {
    if (!capture_ && HasFocus()) listener_.OnEditEscape(FieldId());
  }

  std::u16string fontFace;  // the face last asked for (options hold only a view of it)
  bool selectedAll = false;
  bool caretAtEnd = false;

 private:
  std::u16string Cut(std::u16string t) const {
    if (options_.maxLength > 0 && t.size() > static_cast<std::size_t>(options_.maxLength)) {
      t.resize(static_cast<std::size_t>(options_.maxLength));
    }
    return t;
  }
  void Replace(std::u16string t) {
    if (t == text_) return;
    text_ = std::move(t);
    listener_.OnEditChanged(FieldId());
  }
  void DropFocus() {
    if (all_.focused != this) return;
    all_.focused = nullptr;
    listener_.OnEditFocusLost(FieldId());
  }

  friend struct FakeEditFields;
  FakeEditFields& all_;
  EditFieldListener& listener_;
  Rect rect_;
  EditFieldOptions options_;
  std::u16string text_;
  bool enabled_ = true;
  bool visible_ = true;
  bool capture_ = false;
};

inline FakeEditField* FakeEditFields::Find(int fieldId) const {
  for (FakeEditField* e : live) {
    if (e->FieldId() == fieldId) return e;
  }
  return nullptr;
}

inline void FakeEditFields::ClickElsewhere() {
  if (FakeEditField* old = focused) {
    focused = nullptr;
    old->listener_.OnEditFocusLost(old->FieldId());
  }
}

}  // namespace tarsel::testing
