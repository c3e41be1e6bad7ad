/*
 * Draws a list's visible rows from top_ onward into fixed 18-pixel bands of the area and maps
 * points back to rows by the same arithmetic. The wheel and EnsureVisible move top_, and ClampTop
 * then keeps it where the last row can still be at the bottom. In the event list, a row's "dn" or
 * "up" marker is taken out of the text and shown as an arrow icon, and a row with "ms" gets a
 * clock icon while keeping its text.
 */
#include "macro/macro_list_view.h"

#include <algorithm>

namespace tarsel {
namespace {

constexpr Rgb kNormalText{255, 255, 255};
constexpr Rgb kSelectedText{0, 255, 255};
constexpr Rgb kShadow{0, 0, 0};
// When the list is disabled, the colours swap: black text on a white shadow.
constexpr Rgb kDisabledText{0, 0, 0};
constexpr Rgb kDisabledShadow{255, 255, 255};
constexpr Rgb kArrow{220, 20, 20};
constexpr Rgb kClock{0, 255, 255};
constexpr Rgb kIconGround{64, 64, 64};

// Event rows are told apart by the markers their text contains.
bool Has(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}

// Searches again from the start after each erase, so every occurrence is removed.
std::u16string Without(std::u16string text, std::u16string_view part) {
  for (std::size_t at = text.find(part); at != std::u16string::npos; at = text.find(part)) {
    text.erase(at, part.size());
  }
  return text;
}

// None draws nothing, not even the dark square.
enum class Icon : uint8_t { None, Press, Release, Delay };

// Small pictures drawn with lines: a red arrow down for a press, up for a release, a cyan clock
// face for a delay.
void DrawIcon(Canvas& canvas, Icon icon, int x, int y) {
  if (icon == Icon::None) return;
  // The 14 by 14 dark square is laid down first, so the lines stand out on any background picture.
  canvas.FillSolid(x, y, 14, 14, kIconGround);
  if (icon == Icon::Delay) {
    canvas.DrawLine(x + 3, y + 2, x + 10, y + 2, kClock);
    canvas.DrawLine(x + 3, y + 11, x + 10, y + 11, kClock);
    canvas.DrawLine(x + 2, y + 3, x + 2, y + 10, kClock);
    canvas.DrawLine(x + 11, y + 3, x + 11, y + 10, kClock);
    canvas.DrawLine(x + 7, y + 4, x + 7, y + 7, kClock);
    canvas.DrawLine(x + 7, y + 7, x + 9, y + 7, kClock);
    return;
  }
  // Press and release share one arrow, with tip and tail swapped. For a press at y = 0, the shaft
  // runs from y 1 to 12 and both barbs go from y 8 to the tip at y 12, so it points down.
  const bool down = icon == Icon::Press;
  const int tip = down ? y + 12 : y + 1;
  const int tail = down ? y + 1 : y + 12;
  canvas.DrawLine(x + 7, tail, x + 7, tip, kArrow);
  const int back = down ? tip - 4 : tip + 4;
  canvas.DrawLine(x + 3, back, x + 7, tip, kArrow);
  canvas.DrawLine(x + 11, back, x + 7, tip, kArrow);
}

}  // namespace

// The bottom edge is inclusive, hence the +1. The 275-pixel lists give 275 / 18 = 15 whole rows,
// and a partial row is not counted.
std::size_t MacroListView::VisibleRows() const {
  return std::size_t((area_.bottom - area_.top + 1) / kRowHeight);
}

std::optional<std::size_t> MacroListView::RowAt(int x, int y, std::size_t rowCount) const {
  if (!Contains(x, y)) return std::nullopt;
  // For example, with the area's top at 80 and top_ at 4, y = 120 gives 40 / 18 = 2, so row 6.
  // Rows past rowCount give nothing.
  const std::size_t row = top_ + std::size_t((y - area_.top) / kRowHeight);
  if (row >= rowCount) return std::nullopt;
  return row;
}

Rect MacroListView::RowRect(std::size_t row) const {
  // The arithmetic is in int, so rows above top_ get a top above the area.
  const int top = area_.top + (int(row) - int(top_)) * kRowHeight;
  return {area_.left, top, area_.right, top + kRowHeight - 1};
}

void MacroListView::ClampTop(std::size_t rowCount) {
  const std::size_t visible = VisibleRows();
  // With 20 rows and 15 visible, top_ is held to at most 5. When everything fits, it is 0.
  const std::size_t maxTop = rowCount > visible ? rowCount - visible : 0;
  top_ = std::min(top_, maxTop);
}

void MacroListView::Scroll(int notches, std::size_t rowCount) {
  // Positive notches (the wheel turned away) move toward row 0, three rows each. Signed arithmetic
  // lets the result go below 0 before it is clamped: top_ 4 and 2 notches give -2, so 0.
  const long moved = long(top_) - long(notches) * 3;
  top_ = std::size_t(std::max(0L, moved));
  ClampTop(rowCount);
}

void MacroListView::EnsureVisible(std::size_t row, std::size_t rowCount) {
  if (row < top_) top_ = row;
  // Treated as at least one row, so an area shorter than a row still puts the row itself on top
  // rather than the one after it.
  const std::size_t visible = std::max<std::size_t>(VisibleRows(), 1);
  if (row >= top_ + visible) top_ = row + 1 - visible;
  ClampTop(rowCount);
}

void MacroListView::Paint(Canvas& canvas, const std::vector<std::u16string>& rows,
                          std::optional<std::size_t> selected, bool enabled) const {
  // Weight 700 is bold.
  const TextStyle style{u"Arial", kFontHeight, 700};
  for (std::size_t row = top_; row < rows.size() && row < top_ + VisibleRows(); ++row) {
    const Rect rect = RowRect(row);
    std::u16string text = rows[row];
    Icon icon = Icon::None;
    // "dn" is checked before "up", and a delay row keeps its "ms" text.
    if (kind_ == Kind::Events) {
      if (Has(text, u"dn")) {
        text = Without(std::move(text), u"dn");
        icon = Icon::Press;
      } else if (Has(text, u"up")) {
        text = Without(std::move(text), u"up");
        icon = Icon::Release;
      } else if (Has(text, u"ms")) {
        icon = Icon::Delay;
      }
    }
    // The shadow is drawn first, 2 pixels down and right, so the text drawn next sits on top of
    // it.
    canvas.DrawStyledText(text, rect.left + kShadowOffset, rect.top + kShadowOffset,
                          enabled ? kShadow : kDisabledShadow, style);
    const Rgb colour = !enabled ? kDisabledText : (selected == row ? kSelectedText : kNormalText);
    canvas.DrawStyledText(text, rect.left, rect.top, colour, style);
    // The icon sits 20 pixels in from the row's right edge, on the row's top line.
    DrawIcon(canvas, icon, rect.right - 20, rect.top);
  }
}

}  // namespace tarsel
