// CTransparentListBox: the single-selection list of the skinned dialogs, drawn through the canvas
// with an optional text shadow, small icons on macro event rows, a scroll bar when the rows do
// not fit, and in-place editing of a row by double click.
//
// How a dialog uses it:
//  - Construct it with the dialog's WindowHost, a ListBoxParent (usually the dialog itself) and
//    its options: its rectangle in the dialog's client pixels, the edit mode, whether rows are
//    kept sorted. Call SetListFont once.
//  - Draw it from the dialog's OnPaint with Paint(canvas), after whatever lies under it: in
//    ProfileRename mode the rows show the dialog's own pixels under the list; in the other modes
//    the list draws its background from the built-in list picture.
//  - Hand it the dialog's input: OnMouseDown, OnMouseMove, OnMouseUp, OnMouseDoubleClick and
//    OnMouseWheel with the dialog's client coordinates (each returns true when the list took the
//    input, so the dialog does nothing else with it), and OnKeyDown while the list is the control
//    the user last clicked. Right-button presses are the dialog's (its context menu).
//  - Row changes made by the dialog (AddRow, InsertRow, DeleteRow, Clear, SetSelected ...) are
//    shown at the dialog's next paint pass; input the list handles, and the end of an in-place
//    edit however it ends, repaint the window itself.
//  - The list tells the dialog, synchronously on the UI thread:
//      OnListSelectionChanged: the user chose another row (click, drag or keys), not for
//        SetSelected;
//      WM_LIST_EDIT_BEGIN (wParam 0, lParam 0): an in-place edit is about to open (also when a
//        BeginEdit finds no selected row);
//      WM_LIST_EDIT_DONE: an edit was committed; MacroEvents mode: wParam the row, lParam the
//        value 2..60000 (also when unchanged), and a nonzero answer refuses the value (the row
//        keeps its text); ProfileRename mode: wParam the row the edit
//        started on, lParam the row's index after the rename (sorted lists move it);
//      WM_LIST_ITEM_CHANGED: an edit changed a row's text; wParam its new index, lParam a
//        const std::u16string* to the old text, valid during the call only.
//    The list is the parent's by reference; which list spoke is the first argument.
//  - A dialog that wants everything typed kept (OK pressed while an edit is open) calls
//    EndEdit(true) first.
//
// Edit modes: Rename (0, any row, the row's text), MacroEvents (1, delay rows only: rows with
// neither "up" nor "dn"; the editor shows the number without " ms" and takes digits only; a
// commit stores the value limited to 2..60000 followed by " ms"), ProfileRename (3, any row, the
// parent learns the old and new index). In Rename and ProfileRename an editor emptied by the user
// commits nothing: the old text stays, since an empty name would stand for no name at all.
// editMaxLength limits what the editor takes (typed or pasted), so a name never outgrows the
// field it is stored in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "platform/geometry.h"
#include "platform/window_host.h"
#include "skin/edit_helper.h"

namespace tarsel {

class CTransparentListBox;

class ListBoxParent {
 public:
  virtual ~ListBoxParent() = default;
  virtual intptr_t OnListMessage(CTransparentListBox& list, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam) = 0;
  virtual void OnListSelectionChanged(CTransparentListBox& /*list*/) {}
};

enum class ListEditMode : int { Rename = 0, MacroEvents = 1, ProfileRename = 3 };

struct ListBoxOptions {
  Rect bounds;  // dialog client pixels, edges inclusive
  ListEditMode editMode = ListEditMode::Rename;
  bool sorted = false;    // rows added with AddRow go to their place, ignoring case
  int editMaxLength = 0;  // UTF-16 units the in-place editor takes; 0 = no limit
  // Pixels between the list's left edge and its row texts (and the in-place editor), for a list
  // that has no well of its own around it.
  int textIndent = 0;
};

class CTransparentListBox final : public EditEndReceiver {
 public:
  static constexpr int kScrollBarWidth = 17;
  static constexpr int kMinDelay = 2;
  static constexpr int kMaxDelay = 60000;

  CTransparentListBox(WindowHost& host, ListBoxParent& parent, const ListBoxOptions& options);
  CTransparentListBox(const CTransparentListBox&) = delete;
  CTransparentListBox& operator=(const CTransparentListBox&) = delete;
  ~CTransparentListBox() override;

  // Row font (weight 700, the given cell height and face) and colours; the editor uses the font
  // too.
  void SetListFont(int height, std::u16string_view face, Rgb normal, Rgb selected, bool shadow,
                   Rgb shadowColour, int shadowOffset);
  void SetEditMode(ListEditMode mode) { editMode_ = mode; }
  ListEditMode EditMode() const { return editMode_; }
  void SetEditMaxLength(int units) { editMaxLength_ = units; }
  // Moves or resizes the list; an open edit is committed first.
  void SetBounds(Rect bounds);
  Rect Bounds() const { return bounds_; }
  bool Contains(int x, int y) const { return bounds_.Contains(x, y); }
  // A disabled list draws black text with a white shadow and takes no input.
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return enabled_; }

  // Rows. Indices out of range are refused: -1, false, or an empty text.
  int AddRow(std::u16string_view text, uintptr_t itemData = 0);
  int InsertRow(int index, std::u16string_view text, uintptr_t itemData = 0);
  bool DeleteRow(int index);
  void Clear();
  int RowCount() const { return static_cast<int>(rows_.size()); }
  std::u16string RowText(int index) const;
  uintptr_t RowData(int index) const;
  // The first row whose text equals text exactly, or -1.
  int FindExact(std::u16string_view text) const;

  int Selected() const { return selected_; }
  // -1 clears the selection; a row is scrolled into view. No selection notice.
  void SetSelected(int index);
  int TopIndex() const { return top_; }
  void SetTopIndex(int index);
  int RowHeight() const { return font_.pixelHeight; }
  // Rows that fit whole, and whether the scroll bar shows.
  int RowsPerPage() const;
  bool HasScrollBar() const;

  void Paint(Canvas& canvas) const;
  // One row at rect (list client pixels, edges inclusive) onto the canvas.
  void DrawRow(Canvas& canvas, int index, Rect rect, bool selected) const;

  bool OnMouseDown(int x, int y);
  bool OnMouseMove(int x, int y, bool leftButtonDown);
  bool OnMouseUp(int x, int y);
  bool OnMouseDoubleClick(int x, int y);
  bool OnMouseWheel(int x, int y, int delta);
  // Up, Down, Page Up, Page Down, Home and End move the selection.
  void OnKeyDown(uint8_t keyCode);

  void BeginEdit();
  void EndEdit(bool commit);
  bool IsEditing() const { return editor_.HasWindow(); }
  int ItemBeingEdited() const { return m_iItemBeingEdited; }
  EditField* Editor() const { return editor_.Field(); }

  // WM_EDIT_END from the editor (ends the edit) and WM_LIST_EDIT_BEGIN (ignored); returns 0.
  intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

 private:
  struct Row {
    std::u16string text;
    uintptr_t data = 0;
  };
  enum class Drag : uint8_t { None, Rows, Thumb };

  int Width() const { return bounds_.right - bounds_.left + 1; }
  int Height() const { return bounds_.bottom - bounds_.top + 1; }
  int ClientWidth() const;
  int MaxTop() const;
  // The row under a dialog point, -1 when none.
  int RowAt(int x, int y) const;
  // Row rectangle in list client pixels; nullopt when the row is not on screen.
  std::optional<Rect> RowRect(int index) const;
  Rect ThumbRect() const;  // dialog pixels
  void ScrollTo(int top);
  void EnsureVisible(int index);
  void UserSelect(int index);
  void ScrollBarPress(int x, int y);
  int InsertSorted(std::u16string text, uintptr_t itemData);
  void RemoveRow(int index);
  // Closes the open editor and writes what it held to its row (commit) or drops it.
  void FinishEdit(bool commit);

  WindowHost& host_;
  ListBoxParent& parent_;
  CEditHelper editor_{*this};
  Rect bounds_;
  ListEditMode editMode_;
  bool sorted_;
  int editMaxLength_;
  int textIndent_;
  bool enabled_ = true;

  std::vector<Row> rows_;
  int selected_ = -1;
  int top_ = 0;
  int m_iItemBeingEdited = -1;
  int editStartIndex_ = -1;

  std::u16string fontFace_ = u"Arial";
  TextStyle font_{u"Arial", 16, 700};
  Rgb normalColour_{255, 255, 255};
  Rgb selectedColour_{0, 255, 255};
  Rgb shadowColour_{0, 0, 0};
  int shadowOffset_ = 3;
  bool shadow_ = false;

  Drag drag_ = Drag::None;
  int thumbGrabOffset_ = 0;
  int wheelRemainder_ = 0;
};

// The delay an editor's text stands for: its leading decimal digits (0 when there are none),
// limited to 2..60000; a number too long for any integer is 60000.
int DelayFromEditText(std::u16string_view text);

}  // namespace tarsel
