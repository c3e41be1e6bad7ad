/*
 * Keeps a vector of rows (text plus a data word), a selected index, a top row and the index of the
 * row under an open editor, and keeps all three pointing at the same rows as rows come and go.
 * Painting and hit testing share one geometry: rows are RowHeight pixels tall from top_, and a
 * kScrollBarWidth bar takes the right edge only when rows overflow. Input handlers select through
 * UserSelect, which tells the parent, and repaint the host themselves. An edit runs BeginEdit,
 * then CEditHelper, then WM_EDIT_END into OnMessage, then EndEdit and FinishEdit, which rewrites
 * the row and tells the parent.
 */
#include "skin/transparent_list_box.h"

#include <algorithm>
#include <utility>

#include "platform/messages.h"

namespace tarsel {

namespace {

// Key codes OnKeyDown reacts to; any other code returns without change.
constexpr uint8_t kVkPageUp = 0x21;
constexpr uint8_t kVkPageDown = 0x22;
constexpr uint8_t kVkEnd = 0x23;
constexpr uint8_t kVkHome = 0x24;
constexpr uint8_t kVkUp = 0x26;
constexpr uint8_t kVkDown = 0x28;

// Where the list's part of the built-in list picture starts.
constexpr int kBackgroundX = 7;
constexpr int kBackgroundY = 22;
// The icon's left edge, from the row's right edge.
constexpr int kIconFromRight = 20;
// A wheel delta of 120 is one notch and scrolls up to three rows; partial deltas add up in
// wheelRemainder_.
constexpr int kWheelRowsPerNotch = 3;
constexpr int kWheelNotch = 120;
// Smallest thumb height in pixels, unless the track itself is shorter.
constexpr int kMinThumb = 8;

// Scroll bar colours, filled and drawn directly rather than from a picture.
constexpr Rgb kTrack{48, 48, 48};
constexpr Rgb kArrowButton{72, 72, 72};
constexpr Rgb kArrowGlyph{210, 210, 210};
constexpr Rgb kThumb{130, 130, 130};

bool Has(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}

std::u16string RemoveAll(std::u16string text, std::u16string_view part) {
  // Each search resumes where the last match was erased, so text already passed is not searched
  // again; RemoveAll(u"12dn", u"dn") gives u"12".
  for (std::size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at)) {
    text.erase(at, part.size());
  }
  return text;
}

std::u16string Decimal(int value) {
  const std::string digits = std::to_string(value);
  // std::to_string yields only ASCII digits and '-', so each char widens to the same char16_t.
  return {digits.begin(), digits.end()};
}

char16_t Folded(char16_t c) {
  // Only ASCII A to Z fold; other characters compare by their code unit.
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Sorted lists order rows without regard to case; equal rows keep the order they came in.
bool SortsBefore(std::u16string_view a, std::u16string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return Folded(x) < Folded(y); });
}

}  // namespace

int DelayFromEditText(std::u16string_view text) {
  long long value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    // Capping at 60001 after each digit keeps value from overflowing however long the text is,
    // while still above the limit. Examples: "00075x" reads 75; "1" reads 1 and becomes 2;
    // "9999999" stops at 60001 and becomes 60000.
    value = std::min<long long>(value * 10 + (c - u'0'), CTransparentListBox::kMaxDelay + 1);
  }
  return static_cast<int>(
      std::clamp<long long>(value, CTransparentListBox::kMinDelay, CTransparentListBox::kMaxDelay));
}

CTransparentListBox::CTransparentListBox(WindowHost& host, ListBoxParent& parent,
                                         const ListBoxOptions& options)
    : host_(host),
      parent_(parent),
      bounds_(options.bounds),
      editMode_(options.editMode),
      sorted_(options.sorted),
      editMaxLength_(options.editMaxLength),
      textIndent_(options.textIndent) {
  // font_ takes its face from the fontFace_ member, as SetListFont also does.
  font_.face = fontFace_;
}

CTransparentListBox::~CTransparentListBox() {
  // Destroy sends no end notice, so nothing is committed or sent to the parent while the list goes
  // away.
  editor_.Destroy();
}

void CTransparentListBox::SetListFont(int height, std::u16string_view face, Rgb normal,
                                      Rgb selected, bool shadow, Rgb shadowColour,
                                      int shadowOffset) {
  fontFace_ = face;
  // The height is at least 1, so RowHeight, which RowsPerPage and RowAt divide by, is never zero.
  font_ = TextStyle{fontFace_, std::max(1, height), 700};
  normalColour_ = normal;
  selectedColour_ = selected;
  shadow_ = shadow;
  shadowColour_ = shadowColour;
  shadowOffset_ = shadowOffset;
  // An open editor switches to the new font at once.
  if (EditField* field = editor_.Field()) field->SetFont(font_);
}

void CTransparentListBox::SetBounds(Rect bounds) {
  // The editor was placed from the old bounds, so it is closed (keeping its text) before they
  // change.
  EndEdit(true);
  bounds_ = bounds;
  // Re-clamps top_, since a taller list can lower MaxTop.
  ScrollTo(top_);
}

void CTransparentListBox::SetEnabled(bool enabled) {
  // Disabling commits an open edit; any drag ends whether the list is enabled or disabled.
  if (!enabled) EndEdit(true);
  enabled_ = enabled;
  drag_ = Drag::None;
}

int CTransparentListBox::AddRow(std::u16string_view text, uintptr_t itemData) {
  // A sorted list places AddRow rows by text; InsertRow still puts a row at the index asked, even
  // in a sorted list.
  if (sorted_) return InsertSorted(std::u16string(text), itemData);
  return InsertRow(RowCount(), text, itemData);
}

int CTransparentListBox::InsertRow(int index, std::u16string_view text, uintptr_t itemData) {
  // index == RowCount() appends.
  if (index < 0 || index > RowCount()) return -1;
  rows_.insert(rows_.begin() + index, Row{std::u16string(text), itemData});
  // Rows at or after index move down one, so selected_ and the edited row are shifted to keep
  // naming the same rows; -1 stays -1 because index is at least 0.
  if (selected_ >= index) ++selected_;
  if (m_iItemBeingEdited >= index) ++m_iItemBeingEdited;
  return index;
}

int CTransparentListBox::InsertSorted(std::u16string text, uintptr_t itemData) {
  // upper_bound with the case-folded order puts the new row after every row it equals: adding "b"
  // to [A, B, c] gives [A, B, b, c].
  const auto at = std::upper_bound(
      rows_.begin(), rows_.end(), text,
      [](const std::u16string& t, const Row& row) { return SortsBefore(t, row.text); });
  return InsertRow(static_cast<int>(at - rows_.begin()), text, itemData);
}

// Expects a valid index; DeleteRow and FinishEdit check it before calling.
void CTransparentListBox::RemoveRow(int index) {
  rows_.erase(rows_.begin() + index);
  // Removing the selected row leaves no selection rather than moving it to a neighbour.
  if (selected_ == index) {
    selected_ = -1;
  } else if (selected_ > index) {
    --selected_;
  }
  // The edited row itself is not handled here: DeleteRow clears m_iItemBeingEdited first, and
  // FinishEdit has already set it to -1.
  if (m_iItemBeingEdited > index) --m_iItemBeingEdited;
  // Fewer rows can lower MaxTop, so top_ is clamped again.
  top_ = std::clamp(top_, 0, MaxTop());
}

bool CTransparentListBox::DeleteRow(int index) {
  if (index < 0 || index >= RowCount()) return false;
  // The row under an open editor is gone; there is nothing left to write its text to.
  if (index == m_iItemBeingEdited) {
    m_iItemBeingEdited = -1;
    editor_.Destroy();
  }
  RemoveRow(index);
  return true;
}

void CTransparentListBox::Clear() {
  // The editor is dropped without a commit, since its row goes with the others.
  if (m_iItemBeingEdited != -1) {
    m_iItemBeingEdited = -1;
    editor_.Destroy();
  }
  rows_.clear();
  selected_ = -1;
  top_ = 0;
}

std::u16string CTransparentListBox::RowText(int index) const {
  if (index < 0 || index >= RowCount()) return {};
  return rows_[static_cast<std::size_t>(index)].text;
}

uintptr_t CTransparentListBox::RowData(int index) const {
  if (index < 0 || index >= RowCount()) return 0;
  return rows_[static_cast<std::size_t>(index)].data;
}

int CTransparentListBox::FindExact(std::u16string_view text) const {
  for (int i = 0; i < RowCount(); ++i) {
    if (rows_[static_cast<std::size_t>(i)].text == text) return i;
  }
  return -1;
}

void CTransparentListBox::SetSelected(int index) {
  // An out-of-range index clears the selection, and EnsureVisible ignores -1, so the list does not
  // scroll.
  selected_ = index >= 0 && index < RowCount() ? index : -1;
  EnsureVisible(selected_);
}

void CTransparentListBox::SetTopIndex(int index) {
  ScrollTo(index);
}

int CTransparentListBox::RowsPerPage() const {
  // Rows that fit whole: a 100-pixel list with 16-pixel rows holds 6; at least 1 even when the
  // list is shorter than a row.
  return std::max(1, Height() / RowHeight());
}

bool CTransparentListBox::HasScrollBar() const {
  // A list no wider than the bar never shows it, and its rows take the whole width.
  return RowCount() > RowsPerPage() && Width() > kScrollBarWidth;
}

int CTransparentListBox::ClientWidth() const {
  return HasScrollBar() ? Width() - kScrollBarWidth : Width();
}

int CTransparentListBox::MaxTop() const {
  // The highest top row that still fills a page: 10 rows at 6 per page gives 4.
  return std::max(0, RowCount() - RowsPerPage());
}

void CTransparentListBox::ScrollTo(int top) {
  top_ = std::clamp(top, 0, MaxTop());
}

// Scrolls as little as possible: a row above the page becomes the top row, a row below it becomes
// the bottom row. With 6 per page and top_ 0, row 8 sets top_ to 3.
void CTransparentListBox::EnsureVisible(int index) {
  if (index < 0) return;
  if (index < top_) {
    ScrollTo(index);
  } else if (index >= top_ + RowsPerPage()) {
    ScrollTo(index - RowsPerPage() + 1);
  }
}

std::optional<Rect> CTransparentListBox::RowRect(int index) const {
  // Rows above top_ or past the last row are off screen.
  if (index < top_ || index >= RowCount()) return std::nullopt;
  const int top = (index - top_) * RowHeight();
  // A row whose top edge is inside the list counts as shown even when its bottom is cut off.
  if (top >= Height()) return std::nullopt;
  return Rect{0, top, ClientWidth() - 1, top + RowHeight() - 1};
}

int CTransparentListBox::RowAt(int x, int y) const {
  // Points over the scroll bar hit no row.
  if (!Contains(x, y) || x - bounds_.left >= ClientWidth()) return -1;
  // 16-pixel rows, top_ 5, a point 40 pixels below the list's top: 5 + 40 / 16 = row 7.
  const int index = top_ + (y - bounds_.top) / RowHeight();
  return index < RowCount() ? index : -1;
}

void CTransparentListBox::Paint(Canvas& canvas) const {
  const int width = ClientWidth();
  // Everything the list draws, including text longer than a row, stays inside its bounds.
  canvas.SetClip(bounds_);
  // Profile lists show the dialog's pixels under them; the others their own picture, which stays
  // put while rows scroll over it.
  if (editMode_ != ListEditMode::ProfileRename) {
    canvas.DrawResourceImagePart(ResourcePicture::ListBackground, kBackgroundX, kBackgroundY, width,
                                 Height(), bounds_.left, bounds_.top);
  }
  // Rows are drawn from top_ until the height is used; the last one may be cut by the clip.
  for (int index = top_, top = 0; index < RowCount() && top < Height();
       ++index, top += RowHeight()) {
    DrawRow(canvas, index, Rect{0, top, width - 1, top + RowHeight() - 1}, index == selected_);
  }
  if (HasScrollBar()) {
    const int x = bounds_.left + width;
    canvas.FillSolid(x, bounds_.top, kScrollBarWidth, Height(), kTrack);
    // One arrow button at each end, a thumb between them in proportion to the rows shown.
    const int mid = x + kScrollBarWidth / 2;
    // Arrow buttons are square, kScrollBarWidth on each side, at the top and bottom of the bar.
    canvas.FillSolid(x, bounds_.top, kScrollBarWidth, kScrollBarWidth, kArrowButton);
    canvas.FillSolid(x, bounds_.bottom - kScrollBarWidth + 1, kScrollBarWidth, kScrollBarWidth,
                     kArrowButton);
    // Four lines, each one pixel wider on both sides than the last, make each arrow. Going down
    // from the top they widen, so the top arrow points up; going up from the bottom they widen, so
    // the bottom arrow points down.
    for (int i = 0; i < 4; ++i) {
      const int up = bounds_.top + 6 + i;
      const int down = bounds_.bottom - 6 - i;
      canvas.DrawLine(mid - i, up, mid + i, up, kArrowGlyph);
      canvas.DrawLine(mid - i, down, mid + i, down, kArrowGlyph);
    }
    const Rect thumb = ThumbRect();
    canvas.FillSolid(thumb.left, thumb.top, thumb.right - thumb.left + 1,
                     thumb.bottom - thumb.top + 1, kThumb);
  }
  // The clip is cleared so the dialog's later drawing is not confined to the list.
  canvas.SetClip(std::nullopt);
}

void CTransparentListBox::DrawRow(Canvas& canvas, int index, Rect rect, bool selected) const {
  if (index < 0 || index >= RowCount()) return;
  // Everything a row draws stays inside the list, whatever the length of its text.
  const auto clipTo = [&](Rect r) {
    // Turns a rectangle in list pixels into dialog pixels and cuts it to the row area left of the
    // scroll bar; the shifted shadow rectangle is cut the same way.
    canvas.SetClip(Rect{std::max(bounds_.left, bounds_.left + r.left),
                        std::max(bounds_.top, bounds_.top + r.top),
                        std::min(bounds_.left + ClientWidth() - 1, bounds_.left + r.right),
                        std::min(bounds_.bottom, bounds_.top + r.bottom)});
  };
  const int x = bounds_.left + rect.left;
  const int y = bounds_.top + rect.top;
  clipTo(rect);
  // The background part drawn matches the row's place, so it lines up with the picture Paint put
  // under the whole list.
  if (editMode_ != ListEditMode::ProfileRename) {
    canvas.DrawResourceImagePart(ResourcePicture::ListBackground, kBackgroundX + rect.left,
                                 kBackgroundY + rect.top, rect.right - rect.left + 1,
                                 rect.bottom - rect.top + 1, x, y);
  }

  std::u16string text = rows_[static_cast<std::size_t>(index)].text;
  std::optional<ResourcePicture> icon;
  // Macro event rows carry their kind in their text. "dn" marks a press and is checked first; "up"
  // marks a release. Either marker is removed before drawing. "ms" marks a delay and its text is
  // kept.
  if (editMode_ == ListEditMode::MacroEvents) {
    if (Has(text, u"dn")) {
      text = RemoveAll(std::move(text), u"dn");
      icon = ResourcePicture::EventPressIcon;
    } else if (Has(text, u"up")) {
      text = RemoveAll(std::move(text), u"up");
      icon = ResourcePicture::EventReleaseIcon;
    } else if (Has(text, u"ms")) {
      icon = ResourcePicture::EventDelayIcon;
    }
  }

  if (shadow_) {
    const Rect moved{rect.left + shadowOffset_, rect.top + shadowOffset_,
                     rect.right + shadowOffset_, rect.bottom + shadowOffset_};
    clipTo(moved);
    // The shadow is the same text, moved by shadowOffset_ both ways and clipped to the moved
    // rectangle.
    canvas.DrawStyledText(text, x + textIndent_ + shadowOffset_, y + shadowOffset_,
                          enabled_ ? shadowColour_ : Rgb{255, 255, 255}, font_);
    clipTo(rect);
  }
  // Disabled rows are black, over the white shadow chosen above.
  const Rgb colour = !enabled_ ? Rgb{0, 0, 0} : selected ? selectedColour_ : normalColour_;
  canvas.DrawStyledText(text, x + textIndent_, y, colour, font_);

  if (icon) {
    const bool delay = *icon == ResourcePicture::EventDelayIcon;
    // The delay icon part is 14 pixels wide and the others 10, all 14 high, with the left edge
    // kIconFromRight pixels in from the row's right edge.
    canvas.DrawResourceImagePart(*icon, 0, 0, delay ? 14 : 10, 14,
                                 bounds_.left + rect.right + 1 - kIconFromRight, y);
  }
  // Back to the whole list, as Paint set it, for the next row.
  canvas.SetClip(bounds_);
}

Rect CTransparentListBox::ThumbRect() const {
  const int x = bounds_.left + ClientWidth();
  const int trackTop = bounds_.top + kScrollBarWidth;
  const int track = std::max(0, Height() - 2 * kScrollBarWidth);
  const int rows = std::max(1, RowCount());
  // The thumb's height is its track share of rows shown. Height 100 with 16-pixel rows and 20
  // rows: the track is 66, 6 rows per page, and the thumb is 66 * 6 / 20 = 19 pixels.
  const int thumb = std::clamp(track * RowsPerPage() / rows, std::min(kMinThumb, track), track);
  const int range = track - thumb;
  // Same list with MaxTop 14 and top_ 7: range 47 - 0 places the thumb 47 * 7 / 14 = 23 pixels
  // down the track.
  const int offset = MaxTop() > 0 ? range * top_ / MaxTop() : 0;
  return {x, trackTop + offset, x + kScrollBarWidth - 1, trackTop + offset + thumb - 1};
}

void CTransparentListBox::ScrollBarPress(int, int y) {
  const Rect thumb = ThumbRect();
  // An arrow button moves one row; the track above or below the thumb moves one page.
  if (y < bounds_.top + kScrollBarWidth) {
    ScrollTo(top_ - 1);
  } else if (y > bounds_.bottom - kScrollBarWidth) {
    ScrollTo(top_ + 1);
  } else if (y < thumb.top) {
    ScrollTo(top_ - RowsPerPage());
  } else if (y > thumb.bottom) {
    ScrollTo(top_ + RowsPerPage());
  } else {
    // A press on the thumb starts a drag; the grab offset keeps the thumb from jumping under the
    // pointer.
    drag_ = Drag::Thumb;
    thumbGrabOffset_ = y - thumb.top;
  }
}

void CTransparentListBox::UserSelect(int index) {
  // An invalid index or the row already selected does nothing, so the parent hears only of real
  // changes.
  if (index < 0 || index >= RowCount() || index == selected_) return;
  selected_ = index;
  EnsureVisible(index);
  parent_.OnListSelectionChanged(*this);
}

bool CTransparentListBox::OnMouseDown(int x, int y) {
  if (!Contains(x, y)) return false;
  // A disabled list takes the press so the dialog does not act on it.
  if (!enabled_) return true;
  // The list takes the focus from an open editor, which keeps what was typed.
  EndEdit(true);
  // Presses at or right of the client width land on the scroll bar.
  if (x - bounds_.left >= ClientWidth()) {
    ScrollBarPress(x, y);
  } else {
    drag_ = Drag::Rows;
    // A press below the last row gives -1, which UserSelect ignores, but still starts a row drag.
    UserSelect(RowAt(x, y));
  }
  host_.Repaint();
  return true;
}

bool CTransparentListBox::OnMouseMove(int x, int y, bool leftButtonDown) {
  // A move with the button up ends any drag, whether or not OnMouseUp was seen.
  if (!leftButtonDown) drag_ = Drag::None;
  switch (drag_) {
    case Drag::Rows: {
      // Dragging over the rows moves the selection with the pointer, scrolling at the edges.
      const int before = selected_;
      // The pointer is clamped into the row area, so dragging past an edge selects the edge row.
      // Beyond the top or bottom edge, each move also scrolls one row.
      const int clampedY = std::clamp(y, bounds_.top, bounds_.bottom);
      if (y < bounds_.top) ScrollTo(top_ - 1);
      if (y > bounds_.bottom) ScrollTo(top_ + 1);
      const int row =
          RowAt(std::clamp(x, bounds_.left, bounds_.left + ClientWidth() - 1), clampedY);
      UserSelect(row);
      if (selected_ != before || y < bounds_.top || y > bounds_.bottom) host_.Repaint();
      return true;
    }
    case Drag::Thumb: {
      const int track = Height() - 2 * kScrollBarWidth;
      const Rect thumb = ThumbRect();
      const int range = track - (thumb.bottom - thumb.top + 1);
      const int offset = y - thumbGrabOffset_ - (bounds_.top + kScrollBarWidth);
      const int before = top_;
      // Maps the thumb's offset back to a top row, rounded to nearest: with range 47 and MaxTop
      // 14, an offset of 25 gives (350 + 23) / 47 = 7.
      if (range > 0) ScrollTo((offset * MaxTop() + range / 2) / range);
      if (top_ != before) host_.Repaint();
      return true;
    }
    case Drag::None:
      break;
  }
  // Without a drag, a move belongs to the list only while the pointer is over it.
  return Contains(x, y);
}

bool CTransparentListBox::OnMouseUp(int x, int y) {
  const bool dragging = drag_ != Drag::None;
  drag_ = Drag::None;
  // A drag that began in the list claims its release even outside it.
  return dragging || Contains(x, y);
}

bool CTransparentListBox::OnMouseDoubleClick(int x, int y) {
  if (!Contains(x, y)) return false;
  // Double clicks on a disabled list, with no selection, or on the scroll bar are taken but open
  // nothing.
  if (!enabled_ || selected_ < 0 || x - bounds_.left >= ClientWidth()) return true;
  if (editMode_ == ListEditMode::MacroEvents) {
    // Key rows are edited through the context menu, not in place.
    const std::u16string& text = rows_[static_cast<std::size_t>(selected_)].text;
    if (Has(text, u"up") || Has(text, u"dn")) return true;
  }
  // Only a double click landing on the selected row opens the editor.
  if (RowAt(x, y) == selected_) BeginEdit();
  return true;
}

bool CTransparentListBox::OnMouseWheel(int x, int y, int delta) {
  if (!Contains(x, y)) return false;
  if (!enabled_) return true;
  EndEdit(true);
  wheelRemainder_ += delta;
  // Division truncates toward zero, so a delta of 60 only accumulates until another 60 in the same
  // direction arrives.
  const int notches = wheelRemainder_ / kWheelNotch;
  wheelRemainder_ -= notches * kWheelNotch;
  // A positive delta scrolls up: one notch moves top_ back three rows, or a page when fewer fit.
  ScrollTo(top_ - notches * std::min(kWheelRowsPerNotch, RowsPerPage()));
  host_.Repaint();
  return true;
}

void CTransparentListBox::OnKeyDown(uint8_t keyCode) {
  if (!enabled_ || rows_.empty()) return;
  // With no selection, the keys start from the top row.
  const int from = selected_ < 0 ? top_ : selected_;
  int to = from;
  switch (keyCode) {
    case kVkUp:
      // With no selection, Up and Down select the top row itself rather than moving past it.
      to = selected_ < 0 ? from : from - 1;
      break;
    case kVkDown:
      to = selected_ < 0 ? from : from + 1;
      break;
    case kVkPageUp:
      // Page keys move one row less than a page: with 6 rows per page, Page Down from row 2
      // selects row 7.
      to = from - (RowsPerPage() - 1);
      break;
    case kVkPageDown:
      to = from + (RowsPerPage() - 1);
      break;
    case kVkHome:
      to = 0;
      break;
    case kVkEnd:
      to = RowCount() - 1;
      break;
    default:
      return;
  }
  const int before = selected_;
  // Moves past either end stop at the first or last row.
  UserSelect(std::clamp(to, 0, RowCount() - 1));
  if (selected_ != before) host_.Repaint();
}

void CTransparentListBox::BeginEdit() {
  // The parent hears of the attempt before any check, even when nothing will open.
  parent_.OnListMessage(*this, WM_LIST_EDIT_BEGIN, 0, 0);
  if (selected_ < 0 || selected_ >= RowCount()) return;
  EndEdit(true);  // at most one editor per list
  const int row = selected_;
  // The row is scrolled into view first, so RowRect can place the editor on it.
  EnsureVisible(row);
  const std::optional<Rect> rect = RowRect(row);
  if (!rect) return;

  EditFieldOptions options;
  options.border = true;
  options.font = font_;
  // Delay rows take digits only with no length limit, since DelayFromEditText clamps whatever is
  // typed.
  options.digitsOnly = editMode_ == ListEditMode::MacroEvents;
  options.maxLength = editMode_ == ListEditMode::MacroEvents ? 0 : editMaxLength_;
  // The editor sits on the row, 2 pixels taller at each edge.
  EditField& field =
      editor_.Create(host_,
                     Rect{bounds_.left + rect->left + textIndent_, bounds_.top + rect->top - 2,
                          bounds_.left + rect->right, bounds_.top + rect->bottom + 2},
                     options);
  const std::u16string& text = rows_[static_cast<std::size_t>(row)].text;
  // A delay row such as "250 ms" opens as "250".
  field.SetText(editMode_ == ListEditMode::MacroEvents ? RemoveAll(text, u" ms") : text);
  field.SelectAll();
  // m_iItemBeingEdited follows rows moved by inserts and removals; editStartIndex_ keeps the
  // starting row for ProfileRename's notice.
  m_iItemBeingEdited = row;
  editStartIndex_ = row;
  // Focus comes last; losing it later commits through OnEditFocusLost.
  field.SetFocus();
}

void CTransparentListBox::EndEdit(bool commit) {
  // With nothing open there is no repaint, and a late WM_EDIT_END stops here.
  if (!editor_.HasWindow()) return;
  FinishEdit(commit);
  // The editor is gone and the row may read differently: show it now, not at the next click.
  host_.Repaint();
}

void CTransparentListBox::FinishEdit(bool commit) {
  // Taken before anything is sent, so an end notice arriving while the parent handles one of the
  // messages below finds no edit and does not commit a second time.
  const int row = std::exchange(m_iItemBeingEdited, -1);
  // The text is read before Destroy releases the field.
  const std::u16string typed = editor_.Field()->Text();
  editor_.Destroy();
  // A cancelled edit, or a row deleted while it was open (its index is then -1), drops the typed
  // text.
  if (!commit || row < 0 || row >= RowCount()) return;

  const std::u16string old = rows_[static_cast<std::size_t>(row)].text;
  std::u16string text = typed;
  if (editMode_ == ListEditMode::MacroEvents) {
    // Typed "0" gives value 2 and the text "2 ms".
    const int value = DelayFromEditText(typed);
    text = Decimal(value) + u" ms";
    const intptr_t refused =
        parent_.OnListMessage(*this, WM_LIST_EDIT_DONE, static_cast<uintptr_t>(row), value);
    // The parent may have refused the value, or rebuilt the rows while handling it.
    if (refused != 0 || row >= RowCount() || rows_[static_cast<std::size_t>(row)].text != old) {
      return;
    }
  } else if (text.empty()) {
    return;  // an emptied name keeps the old one
  }
  // Unchanged text sends no change notice and leaves the row and its data alone.
  if (text == old) return;

  // The row is replaced by a removal and an insertion, so the new row's data is 0, and a sorted
  // list moves it to its place.
  RemoveRow(row);
  const int index = sorted_ ? InsertSorted(text, 0) : InsertRow(row, text, 0);
  selected_ = index;
  EnsureVisible(index);
  // old is this function's own copy of the earlier text, taken before the row changed.
  parent_.OnListMessage(*this, WM_LIST_ITEM_CHANGED, static_cast<uintptr_t>(index),
                        reinterpret_cast<intptr_t>(&old));
  if (editMode_ == ListEditMode::ProfileRename) {
    // ProfileRename learns both the row the edit began on and where the renamed row now sits.
    parent_.OnListMessage(*this, WM_LIST_EDIT_DONE, static_cast<uintptr_t>(editStartIndex_), index);
  }
}

intptr_t CTransparentListBox::OnMessage(uint32_t message, uintptr_t wParam, intptr_t) {
  // wParam 1 from the editor commits and 0 discards; other messages are ignored.
  if (message == WM_EDIT_END) EndEdit(wParam != 0);
  return 0;
}

}  // namespace tarsel
