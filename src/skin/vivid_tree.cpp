/*
 * Keeps a tree of text items in a flat node vector addressed by index, and derives everything on
 * screen from the pre-order list of reachable items that VisibleItems rebuilds on each call. The
 * scroll position is a whole-row index into that list, and it is re-clamped after every change
 * that can shrink the list or the client area. Mouse, wheel and key handlers change the selection,
 * the expansion or the scroll, and return true so that the parent repaints. Paint draws the
 * background, the rows in view, the glyphs and the scroll bar from that same state.
 */
#include "skin/vivid_tree.h"

#include <algorithm>

namespace tarsel {
namespace {

constexpr uint8_t kVkPrior = 0x21;
constexpr uint8_t kVkNext = 0x22;
constexpr uint8_t kVkEnd = 0x23;
constexpr uint8_t kVkHome = 0x24;
constexpr uint8_t kVkLeft = 0x25;
constexpr uint8_t kVkUp = 0x26;
constexpr uint8_t kVkRight = 0x27;
constexpr uint8_t kVkDown = 0x28;
constexpr uint8_t kVkAdd = 0x6B;
constexpr uint8_t kVkSubtract = 0x6D;

constexpr int kTextPixelHeight = 14;
constexpr int kMinThumbHeight = 10;

// Linear blend from a to b at num/den, truncated toward zero; for example a=255, b=213, num=1,
// den=2 gives 255 - 42/2 = 234. A non-positive den yields a.
uint8_t Mix(uint8_t a, uint8_t b, long num, long den) {
  if (den <= 0) return a;
  return static_cast<uint8_t>(a + (static_cast<long>(b) - a) * num / den);
}

Rgb MixColour(Rgb a, Rgb b, long num, long den) {
  return {Mix(a.r, b.r, num, den), Mix(a.g, b.g, num, den), Mix(a.b, b.b, num, den)};
}

}  // namespace

// Negative sizes become 0, and the scroll is re-clamped because RowsShown, and with it ScrollMax,
// depends on the height.
void VividTree::Place(int x, int y, int width, int height) {
  x_ = x;
  y_ = y;
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  ClampScroll();
}

Rect VividTree::ClientRect() const {
  // Inclusive corners, so a zero width or height gives right < left or bottom < top, which
  // contains no point.
  return {x_, y_, x_ + width_ - 1, y_ + height_ - 1};
}

void VividTree::SetVisible(bool visible) {
  visible_ = visible;
  // A hidden tree gets no mouse-up, so a running thumb drag is dropped here.
  if (!visible) thumbGrab_.reset();
}

void VividTree::SetBackgroundBitmap(ResourcePicture picture, Size size) {
  bitmap_ = picture;
  bitmapSize_ = size;
}

void VividTree::SetGradient(Rgb start, Rgb end, bool horizontal) {
  gradientStart_ = start;
  gradientEnd_ = end;
  horizontalGradient_ = horizontal;
}

VividTree::Item VividTree::InsertItem(std::u16string text, Item parent) {
  // A parent handle must name an existing node; an unknown one inserts nothing.
  if (parent != kNoItem && !Valid(parent)) return kNoItem;
  // Handles are indices into nodes_, so they stay stable while items are only appended.
  const Item item = static_cast<Item>(nodes_.size());
  Node node;
  node.text = std::move(text);
  node.parent = parent;
  // The level drives the indent: a top-level item has 0 and each child has its parent's level + 1.
  node.level = parent == kNoItem ? 0 : nodes_[parent].level + 1;
  nodes_.push_back(std::move(node));
  if (parent == kNoItem) {
    roots_.push_back(item);
  } else {
    nodes_[parent].children.push_back(item);
  }
  return item;
}

void VividTree::DeleteAllItems() {
  nodes_.clear();
  roots_.clear();
  // The selection, the scroll and the drag all refer to the old indices, so they are reset with
  // the nodes.
  selected_ = kNoItem;
  scrollPos_ = 0;
  thumbGrab_.reset();
}

std::u16string_view VividTree::GetItemText(Item item) const {
  return Valid(item) ? std::u16string_view(nodes_[item].text) : std::u16string_view();
}

VividTree::Item VividTree::GetParentItem(Item item) const {
  return Valid(item) ? nodes_[item].parent : kNoItem;
}

bool VividTree::ItemHasChildren(Item item) const {
  return Valid(item) && !nodes_[item].children.empty();
}

bool VividTree::IsExpanded(Item item) const {
  return Valid(item) && nodes_[item].expanded;
}

bool VividTree::Expand(Item item, ExpandAction action) {
  // Leaves get false, as do unknown handles and kNoItem, through ItemHasChildren.
  if (!ItemHasChildren(item)) return false;
  Node& node = nodes_[item];
  const bool expand =
      action == ExpandAction::Expand || (action == ExpandAction::Toggle && !node.expanded);
  // Asking for the state the node already has changes nothing and reports false.
  if (node.expanded == expand) return false;
  node.expanded = expand;
  // A selection inside a collapsed branch moves up to the item that was collapsed.
  if (!expand) {
    // Walks up from the selection. If some ancestor is a direct child of the collapsed item, the
    // selection lies under it and would vanish from VisibleItems, so it moves to the item itself.
    for (Item up = selected_; up != kNoItem; up = nodes_[up].parent) {
      if (nodes_[up].parent == item) {
        selected_ = item;
        break;
      }
    }
  }
  // Collapsing can remove rows and so lower ScrollMax.
  ClampScroll();
  return true;
}

bool VividTree::SelectItem(Item item) {
  if (item == kNoItem) {
    selected_ = kNoItem;
    return true;
  }
  if (!Valid(item)) return false;
  // Opens every ancestor, so that the item gets a row and EnsureVisible can find it.
  for (Item up = nodes_[item].parent; up != kNoItem; up = nodes_[up].parent) {
    nodes_[up].expanded = true;
  }
  selected_ = item;
  EnsureVisible(item);
  return true;
}

void VividTree::AppendVisible(Item item, std::vector<Item>& out) const {
  out.push_back(item);
  // A collapsed node contributes only its own row; its descendants are skipped whatever their own
  // expanded flags are.
  if (!nodes_[item].expanded) return;
  for (Item child : nodes_[item].children) AppendVisible(child, out);
}

std::vector<VividTree::Item> VividTree::VisibleItems() const {
  std::vector<Item> out;
  // nodes_.size() is the upper bound on visible rows, so the vector never reallocates.
  out.reserve(nodes_.size());
  for (Item root : roots_) AppendVisible(root, out);
  return out;
}

int VividTree::RowOf(Item item) const {
  // Rebuilds the visible list and searches it linearly; -1 covers hidden and unknown items alike.
  const std::vector<Item> items = VisibleItems();
  const auto it = std::find(items.begin(), items.end(), item);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

int VividTree::ScrollMax() const {
  const int rows = static_cast<int>(VisibleItems().size());
  // For example, 10 visible rows in a height of 100 give RowsShown 6 and a maximum first row of 4.
  return std::max(0, rows - RowsShown());
}

void VividTree::ClampScroll() {
  scrollPos_ = std::clamp(scrollPos_, 0, ScrollMax());
}

void VividTree::SetScrollPos(int row) {
  scrollPos_ = row;
  ClampScroll();
}

void VividTree::EnsureVisible(Item item) {
  const int row = RowOf(item);
  if (row < 0) return;
  // An item above the view becomes the first shown row. An item below becomes the last: with 6
  // rows shown, scroll 0 and row 8, the scroll becomes 3, showing rows 3 to 8.
  if (row < scrollPos_) {
    scrollPos_ = row;
  } else if (RowsShown() > 0 && row >= scrollPos_ + RowsShown()) {
    scrollPos_ = row - RowsShown() + 1;
  }
  ClampScroll();
}

int VividTree::TextAreaRight() const {
  // The scroll bar column on the right is excluded from text, hit testing and the highlight.
  return x_ + width_ - 1 - (HasScrollBar() ? kScrollBarWidth : 0);
}

std::optional<Rect> VividTree::GetItemTextRect(Item item) const {
  const int row = RowOf(item);
  // A hidden item has row -1, which is below any clamped scroll position, so it also gets nullopt.
  if (row < scrollPos_ || row >= scrollPos_ + RowsShown()) return std::nullopt;
  const int top = y_ + (row - scrollPos_) * kItemHeight;
  const int left = x_ + kTextLeft + nodes_[item].level * kIndent;
  return Rect{left, top, TextAreaRight(), top + kItemHeight - 1};
}

Rect VividTree::ThumbRect() const {
  const int rows = static_cast<int>(VisibleItems().size());
  const int track = height_;
  // The thumb is proportional to the share of rows shown, held between 10 pixels and the track
  // height. For example, a height of 100, 20 rows and 6 shown give 600/20 = 30.
  const int thumb = std::clamp(rows > 0 ? track * RowsShown() / rows : track, kMinThumbHeight,
                               std::max(kMinThumbHeight, track));
  const int travel = std::max(0, track - thumb);
  const int max = ScrollMax();
  // The thumb's travel maps linearly onto 0..ScrollMax: travel 70, max 14 and scroll 7 put its top
  // 35 pixels down.
  const int top = y_ + (max > 0 ? travel * scrollPos_ / max : 0);
  const int left = x_ + width_ - kScrollBarWidth;
  return {left, top, x_ + width_ - 1, top + thumb - 1};
}

bool VividTree::SelectRow(int row) {
  const std::vector<Item> items = VisibleItems();
  if (items.empty()) return false;
  // Out-of-range requests from the key handlers, such as -1 or past the end, stop at the first or
  // last row.
  row = std::clamp(row, 0, static_cast<int>(items.size()) - 1);
  const Item before = selected_;
  const int scrollBefore = scrollPos_;
  selected_ = items[row];
  EnsureVisible(selected_);
  // Reports a repaint when either the selection or the scroll moved.
  return selected_ != before || scrollPos_ != scrollBefore;
}

VividTree::Item VividTree::ItemAt(int x, int y) const {
  // A press in the scroll bar column is no item hit.
  if (!Contains(x, y) || (HasScrollBar() && x > TextAreaRight())) return kNoItem;
  const int shownRow = (y - y_) / kItemHeight;
  const int row = scrollPos_ + shownRow;
  const std::vector<Item> items = VisibleItems();
  // The partial row below the last whole row is not drawn, so it hits nothing.
  if (row >= static_cast<int>(items.size()) || shownRow >= RowsShown()) return kNoItem;
  return items[row];
}

bool VividTree::OnGlyph(Item item, int x) const {
  if (!ItemHasChildren(item) || !glyphsLoaded_) return false;
  // The glyph's area, as drawn: left of the shifted text position.
  const std::optional<Rect> text = GetItemTextRect(item);
  if (!text) return false;
  // Mirrors Paint, where the glyph's left is the shifted text left minus the glyph size minus 2.
  // For a top-level item at x_=0 this is 6+7-9-2 = 2, and the hit span is 0..12, 2 pixels wider on
  // the left and 1 on the right.
  const int glyphLeft = text->left + kTextShift - kGlyphSize - 2;
  return x >= glyphLeft - 2 && x <= glyphLeft + kGlyphSize + 1;
}

bool VividTree::OnMouseDown(int x, int y) {
  if (!Contains(x, y)) return false;
  // Any press inside takes the focus, including one on empty space or the scroll bar.
  focused_ = true;
  if (HasScrollBar() && x > TextAreaRight()) {
    const Rect thumb = ThumbRect();
    if (thumb.Contains(x, y)) {
      // Remembers where on the thumb the press landed, so that a drag keeps that point under the
      // pointer.
      thumbGrab_ = y - thumb.top;
      return true;
    }
    // A press on the track above or below the thumb pages by one screen of rows.
    SetScrollPos(scrollPos_ + (y < thumb.top ? -RowsShown() : RowsShown()));
    return true;
  }
  const Item item = ItemAt(x, y);
  if (item == kNoItem) return true;  // below the last item: the tree takes the focus only
  if (OnGlyph(item, x)) {
    Expand(item, ExpandAction::Toggle);
    return true;
  }
  // Sets the selection directly, because the item is visible and needs no ancestors opened.
  selected_ = item;
  EnsureVisible(item);
  return true;
}

bool VividTree::OnMouseDoubleClick(int x, int y) {
  const Item item = ItemAt(x, y);
  // A glyph press already toggled in OnMouseDown; toggling again here would undo it.
  if (item == kNoItem || OnGlyph(item, x)) return false;
  return Expand(item, ExpandAction::Toggle);
}

bool VividTree::OnMouseMove(int /*x*/, int y, bool leftButtonDown) {
  if (!thumbGrab_) return false;
  // The button was released without an OnMouseUp reaching the tree, so the drag ends.
  if (!leftButtonDown) {
    thumbGrab_.reset();
    return false;
  }
  const Rect thumb = ThumbRect();
  // The same travel as ThumbRect's, derived from the thumb it returns.
  const int travel = height_ - (thumb.bottom - thumb.top + 1);
  const int before = scrollPos_;
  if (travel > 0) {
    const int offset = std::clamp(y - *thumbGrab_ - y_, 0, travel);
    // Nearest row for the thumb's place.
    SetScrollPos((offset * ScrollMax() + travel / 2) / travel);
  }
  return scrollPos_ != before;
}

bool VividTree::OnMouseUp(int x, int y) {
  if (thumbGrab_) {
    thumbGrab_.reset();
    return true;
  }
  // Without a drag, a release inside counts as a change only by its position.
  return Contains(x, y);
}

bool VividTree::OnMouseWheel(int x, int y, int delta) {
  if (!Contains(x, y)) return false;
  const int before = scrollPos_;
  // Whole notches only; a fine-grained wheel adds up to one over several calls only at 120.
  SetScrollPos(scrollPos_ - delta / 120 * kWheelLines);
  return scrollPos_ != before;
}

bool VividTree::OnKeyDown(uint8_t keyCode) {
  // The key handler does nothing while the tree is hidden, although SelectItem and Expand still
  // work then.
  if (!visible_) return false;
  const std::vector<Item> items = VisibleItems();
  if (items.empty()) return false;
  // With no selection, Up and Down both land on row 0 (through -1 + 1), and Page Up does too.
  const int row = selected_ == kNoItem ? -1 : RowOf(selected_);
  switch (keyCode) {
    case kVkUp:
      return SelectRow(row < 0 ? 0 : row - 1);
    case kVkDown:
      return SelectRow(row + 1);
    case kVkHome:
      return SelectRow(0);
    case kVkEnd:
      return SelectRow(static_cast<int>(items.size()) - 1);
    case kVkPrior:
      // A page moves one row less than a screen, keeping one row of context, and at least one row.
      return SelectRow(row < 0 ? 0 : row - std::max(1, RowsShown() - 1));
    case kVkNext:
      return SelectRow(row + std::max(1, RowsShown() - 1));
    case kVkLeft:
      if (selected_ == kNoItem) return false;
      if (IsExpanded(selected_)) return Expand(selected_, ExpandAction::Collapse);
      // Left on a collapsed item or a leaf goes to its parent, which is always visible when the
      // child is.
      if (nodes_[selected_].parent != kNoItem) return SelectRow(RowOf(nodes_[selected_].parent));
      return false;
    case kVkRight:
      if (!ItemHasChildren(selected_)) return false;
      if (!IsExpanded(selected_)) return Expand(selected_, ExpandAction::Expand);
      // On an expanded item, the next row is its first child.
      return SelectRow(row + 1);
    case kVkAdd:
      // Expand rejects kNoItem and leaves, so these keys need no selection check.
      return Expand(selected_, ExpandAction::Expand);
    case kVkSubtract:
      return Expand(selected_, ExpandAction::Collapse);
    default:
      return false;
  }
}

void VividTree::PaintBackground(Canvas& canvas) const {
  // The content's extent: scrolled up by whole rows, at least the client area's height.
  const int rows = static_cast<int>(VisibleItems().size());
  // The y where row 0 would be drawn, above the client area by the scrolled rows.
  const int originY = y_ - scrollPos_ * kItemHeight;
  // The content is never shorter than the client, so a short list still gets the full gradient.
  const int contentHeight = std::max(height_, rows * kItemHeight);

  if (mode_ == BackgroundMode::Solid) {
    canvas.FillSolid(x_, y_, width_, height_, solidColour_);
    return;
  }
  if (mode_ == BackgroundMode::Bitmap && bitmap_ && bitmapSize_.width > 0 &&
      bitmapSize_.height > 0) {
    // Tiles from the content's origin, each cut to the client area (the canvas does not clip
    // to the control). Stretching is not offered by the canvas, so the picture is always tiled.
    const int w = bitmapSize_.width;
    const int h = bitmapSize_.height;
    // Tiles step from the content's origin, so the picture scrolls with the rows. Tiles wholly
    // above the client area are skipped.
    for (int ty = originY; ty < y_ + height_; ty += h) {
      if (ty + h <= y_) continue;
      for (int tx = x_; tx < x_ + width_; tx += w) {
        // srcY crops the part of a tile above the client top. For example, with y_=0, scroll 2 and
        // tile height 20, the tile at -12 draws picture rows 12..19 at y 0.
        const int srcY = std::max(0, y_ - ty);
        const int partW = std::min(w, x_ + width_ - tx);
        // Cuts the tile at the client's right and bottom edges.
        const int partH = std::min(h - srcY, y_ + height_ - (ty + srcY));
        canvas.DrawResourceImagePart(*bitmap_, 0, srcY, partW, partH, tx, ty + srcY);
      }
    }
    return;
  }
  // The gradient runs over the whole content; only the part in the client area is drawn, with the
  // colours the content has at the client's edges.
  if (horizontalGradient_) {
    canvas.FillGradient(x_, y_, width_, height_, gradientStart_, gradientEnd_, true);
  } else {
    const long top = y_ - originY;
    const Rgb from = MixColour(gradientStart_, gradientEnd_, top, contentHeight);
    // The colours of the slice in view: with a height of 100, content of 320 and a scroll of 2
    // rows, the slice runs from 32/320 to 132/320 of the way between the two colours.
    const Rgb to = MixColour(gradientStart_, gradientEnd_, top + height_, contentHeight);
    canvas.FillGradient(x_, y_, width_, height_, from, to, false);
  }
}

void VividTree::PaintScrollBar(Canvas& canvas) const {
  const int left = x_ + width_ - kScrollBarWidth;
  canvas.FillSolid(left, y_, kScrollBarWidth, height_, kScrollTrackColour);
  const Rect thumb = ThumbRect();
  // The thumb is inset 2 pixels at each side and 1 at the top and bottom of its rectangle.
  canvas.FillSolid(thumb.left + 2, thumb.top + 1, kScrollBarWidth - 4, thumb.bottom - thumb.top - 1,
                   kScrollThumbColour);
}

void VividTree::Paint(Canvas& canvas) const {
  if (!visible_ || width_ <= 0 || height_ <= 0) return;
  PaintBackground(canvas);

  // Without focus, and without the always option, the selected row is drawn like the others.
  const bool showSelection = focused_ || showSelectionAlways_;
  const std::vector<Item> items = VisibleItems();
  const int last = std::min(static_cast<int>(items.size()), scrollPos_ + RowsShown());
  // Only whole rows are drawn, so nothing spills out of the control.
  for (int row = scrollPos_; row < last; ++row) {
    const Item item = items[row];
    const std::optional<Rect> position = GetItemTextRect(item);
    if (!position) continue;
    Rect r = *position;
    r.left += kTextShift;
    r.right += kTextShift;
    if (showSelection && item == selected_) {
      // The highlight spans the full row from the left edge to the scroll bar, not only the text.
      canvas.FillSolid(x_, r.top, TextAreaRight() - x_ + 1, kItemHeight, kSelectedRowColour);
    }
    if (ItemHasChildren(item) && glyphsLoaded_) {
      const ResourcePicture glyph =
          IsExpanded(item) ? ResourcePicture::TreeExpanded : ResourcePicture::TreeCollapsed;
      canvas.DrawResourceImagePart(glyph, 0, 0, kGlyphSize, kGlyphSize, r.left - kGlyphSize - 2,
                                   r.top + 4);
    }
    canvas.DrawSkinText(nodes_[item].text, r.left, r.top + 1, kTextColour, kTextPixelHeight);
  }
  if (HasScrollBar()) PaintScrollBar(canvas);
}

}  // namespace tarsel
