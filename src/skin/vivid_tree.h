// VividTree: a tree of text items that paints itself completely through the canvas, so that it
// can sit on a dark skinned dialog: a background (bitmap, gradient or solid colour), white item
// texts, a full-row highlight for the selected item and plus/minus glyphs before items that have
// children.
//
// The tree keeps its items, their expansion, the selection and the scroll position, and takes
// mouse, wheel and key input from the window it sits on (parent coordinates). It draws nothing by
// itself: the parent calls Paint in its paint pass and repaints when an input call returns true.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "platform/geometry.h"

namespace tarsel {

class VividTree {
 public:
  using Item = int;
  static constexpr Item kNoItem = -1;

  enum class BackgroundMode : uint8_t { Bitmap = 0, Gradient = 1, Solid = 2 };
  enum class ExpandAction : uint8_t { Expand, Collapse, Toggle };

  static constexpr int kItemHeight = 16;
  static constexpr int kIndent = 16;    // per level below the top
  static constexpr int kTextLeft = 6;   // the text position of a top-level item
  static constexpr int kTextShift = 7;  // drawn texts sit this far right of their position
  static constexpr int kGlyphSize = 9;  // both glyphs are 9 x 9
  static constexpr int kScrollBarWidth = 12;
  static constexpr int kWheelLines = 3;  // rows per wheel notch
  static constexpr Rgb kTextColour{255, 255, 255};
  static constexpr Rgb kSelectedRowColour{102, 46, 47};
  static constexpr Rgb kSolidColour{30, 30, 30};
  static constexpr Rgb kScrollTrackColour{50, 50, 50};
  static constexpr Rgb kScrollThumbColour{109, 109, 109};

  // Left, top, width and height in the parent's client coordinates.
  void Place(int x, int y, int width, int height);
  Rect ClientRect() const;  // inclusive, parent coordinates
  void SetVisible(bool visible);
  bool IsVisible() const { return visible_; }

  // Loads the plus and minus glyphs (until then items with children are drawn without one).
  void LoadResourceBitmaps() { glyphsLoaded_ = true; }
  void SetBackgroundMode(BackgroundMode mode) { mode_ = mode; }
  BackgroundMode GetBackgroundMode() const { return mode_; }
  // The bitmap mode's picture (tiled from the content's origin); without one that mode draws the
  // gradient.
  void SetBackgroundBitmap(ResourcePicture picture, Size size);
  void SetGradient(Rgb start, Rgb end, bool horizontal);
  // The fill of the solid mode; the dark default suits the key-assignment dialog.
  void SetSolidColour(Rgb colour) { solidColour_ = colour; }

  // Selected items are drawn highlighted only while the tree has the focus, or always with this.
  void SetShowSelectionAlways(bool always) { showSelectionAlways_ = always; }
  void SetFocus(bool focused) { focused_ = focused; }
  bool HasFocus() const { return focused_; }

  // Items. The returned handles stay valid until DeleteAllItems.
  Item InsertItem(std::u16string text, Item parent = kNoItem);
  void DeleteAllItems();
  std::size_t GetCount() const { return nodes_.size(); }
  std::u16string_view GetItemText(Item item) const;
  Item GetParentItem(Item item) const;
  Item GetRootItem() const { return roots_.empty() ? kNoItem : roots_.front(); }
  bool ItemHasChildren(Item item) const;
  bool IsExpanded(Item item) const;
  // Returns false for an item without children (nothing to expand).
  bool Expand(Item item, ExpandAction action);

  Item GetSelectedItem() const { return selected_; }
  // Selects the item (kNoItem clears the selection), expanding its ancestors and scrolling so it
  // is in view. Returns false for an unknown item.
  bool SelectItem(Item item);

  // The items a user can reach, top to bottom: expanded parents show their children.
  std::vector<Item> VisibleItems() const;
  // The item's text position as drawing starts from (before the 7-pixel shift), parent
  // coordinates; nullopt when the item is scrolled out of the rows shown.
  std::optional<Rect> GetItemTextRect(Item item) const;
  int ScrollPos() const { return scrollPos_; }
  int ScrollMax() const;  // the largest first row; 0 when everything fits
  void SetScrollPos(int row);
  // Whole rows the client area shows.
  int RowsShown() const { return height_ / kItemHeight; }
  bool HasScrollBar() const { return ScrollMax() > 0; }

  // Input in parent coordinates; each returns true when it changed what the tree shows.
  // A press outside the tree returns false and changes nothing.
  bool OnMouseDown(int x, int y);
  bool OnMouseMove(int x, int y, bool leftButtonDown);
  bool OnMouseUp(int x, int y);
  // The second press of a double click (after its OnMouseDown): an item with children opens or
  // closes, as in any tree. Its expand glyph has already acted on the press.
  bool OnMouseDoubleClick(int x, int y);
  // delta in wheel units, 120 per notch, positive away from the user.
  bool OnMouseWheel(int x, int y, int delta);
  // Navigation keys (Windows virtual-key codes): arrows, Home, End, Page Up/Down, numeric + and -.
  bool OnKeyDown(uint8_t keyCode);
  bool Contains(int x, int y) const { return visible_ && ClientRect().Contains(x, y); }

  void Paint(Canvas& canvas) const;

 private:
  struct Node {
    std::u16string text;
    Item parent = kNoItem;
    std::vector<Item> children;
    bool expanded = false;
    int level = 0;
  };

  bool Valid(Item item) const {
    return item >= 0 && static_cast<std::size_t>(item) < nodes_.size();
  }
  void AppendVisible(Item item, std::vector<Item>& out) const;
  int RowOf(Item item) const;  // row in VisibleItems, -1 when hidden
  void EnsureVisible(Item item);
  void ClampScroll();
  int TextAreaRight() const;
  Rect ThumbRect() const;  // parent coordinates; only with a scroll bar
  void PaintBackground(Canvas& canvas) const;
  void PaintScrollBar(Canvas& canvas) const;
  bool SelectRow(int row);
  // The item on the row under the point, kNoItem for none.
  Item ItemAt(int x, int y) const;
  bool OnGlyph(Item item, int x) const;

  std::vector<Node> nodes_;
  std::vector<Item> roots_;
  Item selected_ = kNoItem;

  int x_ = 0;
  int y_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool visible_ = true;
  bool focused_ = false;
  bool showSelectionAlways_ = false;
  int scrollPos_ = 0;
  // Thumb drag: the pointer's offset from the thumb's top while the left button is held on it.
  std::optional<int> thumbGrab_;

  bool glyphsLoaded_ = false;
  BackgroundMode mode_ = BackgroundMode::Gradient;
  std::optional<ResourcePicture> bitmap_;
  Size bitmapSize_{};
  Rgb gradientStart_{255, 255, 255};
  Rgb gradientEnd_{213, 213, 224};
  bool horizontalGradient_ = true;
  Rgb solidColour_ = kSolidColour;
};

}  // namespace tarsel
