#include "skin/vivid_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_canvas.h"

namespace tarsel {
namespace {

using testing::DrawCall;
using testing::RecordingCanvas;
using Item = VividTree::Item;

constexpr uint8_t kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27,
                  kVkDown = 0x28, kVkNext = 0x22, kVkAdd = 0x6B, kVkSubtract = 0x6D;

// The function tree's shape: two plain items, then three categories with children.
class VividTreeTest : public ::testing::Test {
 protected:
  VividTreeTest() {
    tree.Place(10, 60, 295, 160);  // ten rows of 16
    tree.LoadResourceBitmaps();
    tree.SetBackgroundMode(VividTree::BackgroundMode::Solid);
    search = tree.InsertItem(u"Search");
    run = tree.InsertItem(u"Run");
    media = tree.InsertItem(u"Media");
    for (const char16_t* name :
         {u"Media Player", u"Prev", u"Next", u"Play/Pause", u"Stop", u"Vol+", u"Vol-", u"Mute"}) {
      mediaItems.push_back(tree.InsertItem(name, media));
    }
    shortcut = tree.InsertItem(u"Shortcut");
    copy = tree.InsertItem(u"Copy", shortcut);
    windows = tree.InsertItem(u"Windows");
    tree.InsertItem(u"Max", windows);
  }

  RecordingCanvas Paint() const {
    RecordingCanvas canvas({326, 276});
    tree.Paint(canvas);
    return canvas;
  }
  static std::vector<std::u16string> Texts(const RecordingCanvas& canvas) {
    std::vector<std::u16string> out;
    for (const DrawCall& c : canvas.calls) {
      if (c.kind == DrawCall::Text) out.push_back(c.text);
    }
    return out;
  }

  VividTree tree;
  Item search, run, media, shortcut, copy, windows;
  std::vector<Item> mediaItems;
};

TEST_F(VividTreeTest, SolidModeDrawsDarkBackgroundWhiteShiftedTextsAndGlyphs) {
  tree.Expand(shortcut, VividTree::ExpandAction::Expand);
  const RecordingCanvas canvas = Paint();
  ASSERT_FALSE(canvas.calls.empty());
  const DrawCall& background = canvas.calls.front();
  EXPECT_EQ(background.kind, DrawCall::Fill);
  EXPECT_EQ(background.x, 10);
  EXPECT_EQ(background.y, 60);
  EXPECT_EQ(background.width, 295);
  EXPECT_EQ(background.height, 160);
  EXPECT_EQ(background.colour, (Rgb{30, 30, 30}));

  // Leaf at the top level: text 7 pixels right of its position, no glyph before it.
  const Rect searchPos = *tree.GetItemTextRect(search);
  const DrawCall* text = canvas.FindText(u"Search");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->x, searchPos.left + 7);
  EXPECT_EQ(text->y, searchPos.top + 1);
  EXPECT_EQ(text->colour, (Rgb{255, 255, 255}));

  // Children are indented; their parents carry the glyph of their state.
  EXPECT_GT(tree.GetItemTextRect(copy)->left, tree.GetItemTextRect(shortcut)->left);
  std::vector<std::pair<ResourcePicture, int>> glyphs;  // glyph and the row's top
  for (const DrawCall& c : canvas.calls) {
    if (c.kind != DrawCall::ResourcePart) continue;
    EXPECT_EQ(c.width, 9);
    EXPECT_EQ(c.height, 9);
    glyphs.push_back({c.resource, c.y - 4});
    const Rect owner = c.y - 4 == tree.GetItemTextRect(shortcut)->top
                           ? *tree.GetItemTextRect(shortcut)
                           : *tree.GetItemTextRect(media);
    EXPECT_EQ(c.x, owner.left + 7 - 9 - 2);
  }
  const std::vector<std::pair<ResourcePicture, int>> expected{
      {ResourcePicture::TreeCollapsed, tree.GetItemTextRect(media)->top},
      {ResourcePicture::TreeExpanded, tree.GetItemTextRect(shortcut)->top},
      {ResourcePicture::TreeCollapsed, tree.GetItemTextRect(windows)->top}};
  EXPECT_EQ(glyphs, expected);
}

TEST_F(VividTreeTest, SelectionIsHighlightedOnlyWithFocusOrShowAlways) {
  tree.SelectItem(run);
  auto highlighted = [&] {
    int fills = 0;
    for (const DrawCall& c : Paint().calls) {
      fills += c.kind == DrawCall::Fill && c.colour == VividTree::kSelectedRowColour;
    }
    return fills;
  };
  EXPECT_EQ(highlighted(), 0) << "no focus, no show-always style";
  tree.SetFocus(true);
  EXPECT_EQ(highlighted(), 1);
  tree.SetFocus(false);
  tree.SetShowSelectionAlways(true);
  EXPECT_EQ(highlighted(), 1);

  const RecordingCanvas canvas = Paint();
  const Rect row = *tree.GetItemTextRect(run);
  for (const DrawCall& c : canvas.calls) {
    if (c.kind == DrawCall::Fill && c.colour == VividTree::kSelectedRowColour) {
      EXPECT_EQ(c.x, 10) << "the full row from the control's left edge";
      EXPECT_EQ(c.y, row.top);
      EXPECT_EQ(c.width, 295);
      EXPECT_EQ(c.height, VividTree::kItemHeight);
    }
  }
}

TEST_F(VividTreeTest, BackgroundModes) {
  VividTree empty;
  empty.Place(0, 0, 100, 50);
  {
    RecordingCanvas canvas;
    empty.Paint(canvas);  // gradient by default
    ASSERT_EQ(canvas.calls.size(), 1u) << "an empty tree paints only its background";
    EXPECT_EQ(canvas.calls[0].kind, DrawCall::Gradient);
    EXPECT_EQ(canvas.calls[0].colour, (Rgb{255, 255, 255}));
  }
  {
    empty.SetBackgroundMode(VividTree::BackgroundMode::Bitmap);
    RecordingCanvas canvas;
    empty.Paint(canvas);
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0].kind, DrawCall::Gradient) << "no bitmap loaded: the gradient";
  }
  {
    empty.SetBackgroundBitmap(ResourcePicture::SliderTrackEmpty, {40, 30});
    RecordingCanvas canvas;
    empty.Paint(canvas);
    // 3 columns x 2 rows, cut at the control's right and bottom edges.
    ASSERT_EQ(canvas.calls.size(), 6u);
    for (const DrawCall& c : canvas.calls) {
      EXPECT_EQ(c.kind, DrawCall::ResourcePart);
      EXPECT_LE(c.x + c.width, 100);
      EXPECT_LE(c.y + c.height, 50);
    }
  }
}

TEST_F(VividTreeTest, ExpandCollapseAndSelectionFollow) {
  EXPECT_EQ(tree.VisibleItems(), (std::vector<Item>{search, run, media, shortcut, windows}));
  EXPECT_FALSE(tree.Expand(search, VividTree::ExpandAction::Expand)) << "a leaf has nothing";
  EXPECT_TRUE(tree.Expand(shortcut, VividTree::ExpandAction::Toggle));
  EXPECT_EQ(tree.VisibleItems(), (std::vector<Item>{search, run, media, shortcut, copy, windows}));

  // Selecting an item inside a collapsed branch opens it; collapsing moves the selection up.
  tree.SelectItem(mediaItems[3]);
  EXPECT_TRUE(tree.IsExpanded(media));
  EXPECT_TRUE(tree.Expand(media, VividTree::ExpandAction::Collapse));
  EXPECT_EQ(tree.GetSelectedItem(), media);
  EXPECT_EQ(tree.GetParentItem(copy), shortcut);
  EXPECT_EQ(tree.GetItemText(copy), u"Copy");
  EXPECT_EQ(tree.GetRootItem(), search);

  tree.DeleteAllItems();
  EXPECT_EQ(tree.GetSelectedItem(), VividTree::kNoItem);
  EXPECT_TRUE(tree.VisibleItems().empty());
  EXPECT_TRUE(Texts(Paint()).empty());
}

TEST_F(VividTreeTest, MouseSelectsOnTextAndTogglesOnGlyph) {
  EXPECT_FALSE(tree.OnMouseDown(5, 65)) << "left of the control";
  EXPECT_FALSE(tree.HasFocus());

  const Rect runRow = *tree.GetItemTextRect(run);
  EXPECT_TRUE(tree.OnMouseDown(runRow.left + 20, runRow.top + 5));
  EXPECT_EQ(tree.GetSelectedItem(), run);
  EXPECT_TRUE(tree.HasFocus());

  const Rect mediaRow = *tree.GetItemTextRect(media);
  const int glyphX = mediaRow.left + 7 - 9 - 2 + 4;
  EXPECT_TRUE(tree.OnMouseDown(glyphX, mediaRow.top + 8));
  EXPECT_TRUE(tree.IsExpanded(media));
  EXPECT_EQ(tree.GetSelectedItem(), run) << "the glyph toggles without selecting";
  tree.OnMouseDown(glyphX, mediaRow.top + 8);
  EXPECT_FALSE(tree.IsExpanded(media));

  // Below the last row: focus, no change of selection.
  EXPECT_TRUE(tree.OnMouseDown(100, 60 + 150));
  EXPECT_EQ(tree.GetSelectedItem(), run);
}

// A double click on a category opens or closes it, as in any tree; on a plain item, on the glyph
// (whose presses toggle already) and outside the items it changes nothing.
TEST_F(VividTreeTest, DoubleClickOnACategoryOpensOrClosesIt) {
  const Rect mediaRow = *tree.GetItemTextRect(media);
  const Point onText{mediaRow.left + 20, mediaRow.top + 5};
  tree.OnMouseDown(onText.x, onText.y);
  EXPECT_TRUE(tree.OnMouseDoubleClick(onText.x, onText.y));
  EXPECT_TRUE(tree.IsExpanded(media));
  EXPECT_EQ(tree.GetSelectedItem(), media);
  EXPECT_TRUE(tree.OnMouseDoubleClick(onText.x, onText.y));
  EXPECT_FALSE(tree.IsExpanded(media));

  const Rect runRow = *tree.GetItemTextRect(run);
  EXPECT_FALSE(tree.OnMouseDoubleClick(runRow.left + 20, runRow.top + 5));
  const int glyphX = mediaRow.left + 7 - 9 - 2 + 4;
  EXPECT_FALSE(tree.OnMouseDoubleClick(glyphX, mediaRow.top + 8));
  EXPECT_FALSE(tree.IsExpanded(media));
  EXPECT_FALSE(tree.OnMouseDoubleClick(100, 60 + 150));
  EXPECT_FALSE(tree.OnMouseDoubleClick(5, 65));
}

TEST_F(VividTreeTest, KeyboardNavigation) {
  tree.Expand(shortcut, VividTree::ExpandAction::Expand);
  struct Step {
    uint8_t key;
    Item selected;
    bool mediaExpanded;
  };
  const std::vector<Step> steps{
      {kVkDown, search, false},  // nothing selected: the first row
      {kVkDown, run, false},           {kVkDown, media, false},
      {kVkRight, media, true},          // expands
      {kVkRight, mediaItems[0], true},  // then steps into it
      {kVkLeft, media, true},           // a child goes to its parent
      {kVkLeft, media, false},          // an expanded parent collapses
      {kVkAdd, media, true},           {kVkSubtract, media, false},
      {kVkEnd, windows, false},  // collapsed, the last row
      {kVkHome, search, false},        {kVkUp, search, false},
      {kVkNext, windows, false},  // a page down stops at the last row
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    tree.OnKeyDown(steps[i].key);
    EXPECT_EQ(tree.GetSelectedItem(), steps[i].selected) << "step " << i;
    EXPECT_EQ(tree.IsExpanded(media), steps[i].mediaExpanded) << "step " << i;
  }
  EXPECT_FALSE(tree.OnKeyDown(0x41)) << "other keys are not the tree's";
}

TEST_F(VividTreeTest, ScrollsByWheelBarAndSelectionAndDrawsOnlyWholeRows) {
  tree.Expand(media, VividTree::ExpandAction::Expand);
  tree.Expand(shortcut, VividTree::ExpandAction::Expand);
  tree.Expand(windows, VividTree::ExpandAction::Expand);
  ASSERT_EQ(tree.VisibleItems().size(), 15u);
  EXPECT_EQ(tree.RowsShown(), 10);
  EXPECT_EQ(tree.ScrollMax(), 5);
  ASSERT_TRUE(tree.HasScrollBar());

  // Wheel: three rows a notch, clamped; outside the control nothing happens.
  EXPECT_FALSE(tree.OnMouseWheel(0, 0, -120));
  EXPECT_TRUE(tree.OnMouseWheel(50, 100, -120));
  EXPECT_EQ(tree.ScrollPos(), 3);
  tree.OnMouseWheel(50, 100, -240);
  EXPECT_EQ(tree.ScrollPos(), 5);
  EXPECT_FALSE(tree.OnMouseWheel(50, 100, -120)) << "already at the end";
  tree.OnMouseWheel(50, 100, 360);
  EXPECT_EQ(tree.ScrollPos(), 0);

  // Scroll bar: a click below the thumb pages down; dragging the thumb to the bottom scrolls to
  // the end.
  const int barX = 10 + 295 - 4;
  EXPECT_TRUE(tree.OnMouseDown(barX, 60 + 150));
  EXPECT_EQ(tree.ScrollPos(), 5);
  EXPECT_TRUE(tree.OnMouseDown(barX, 62));
  EXPECT_EQ(tree.ScrollPos(), 0);
  EXPECT_TRUE(tree.OnMouseDown(barX, 61));  // on the thumb
  EXPECT_TRUE(tree.OnMouseMove(barX, 61 + 160, true));
  EXPECT_EQ(tree.ScrollPos(), 5);
  tree.OnMouseUp(barX, 61 + 160);
  EXPECT_FALSE(tree.OnMouseMove(barX, 61, true)) << "the drag ended with the button";

  // Selecting a hidden row scrolls it into view.
  tree.SelectItem(search);
  EXPECT_EQ(tree.ScrollPos(), 0);
  tree.SelectItem(tree.VisibleItems().back());
  EXPECT_EQ(tree.ScrollPos(), 5);

  // In solid mode the background is the same whatever the scroll; drawn rows stay inside.
  const RecordingCanvas canvas = Paint();
  EXPECT_EQ(canvas.calls.front().colour, (Rgb{30, 30, 30}));
  EXPECT_EQ(canvas.calls.front().y, 60);
  EXPECT_EQ(Texts(canvas).size(), 10u);
  EXPECT_EQ(Texts(canvas).front(), u"Next");
  for (const DrawCall& c : canvas.calls) {
    EXPECT_GE(c.y, 60);
    EXPECT_LE(c.y + std::max(c.height, 1) - 1, 219);
    EXPECT_LE(c.x + std::max(c.width, 1) - 1, 304 + 7);
  }
  // Collapsing everything brings the scroll back into range.
  tree.Expand(media, VividTree::ExpandAction::Collapse);
  tree.Expand(windows, VividTree::ExpandAction::Collapse);
  EXPECT_EQ(tree.ScrollMax(), 0);
  EXPECT_EQ(tree.ScrollPos(), 0);
  EXPECT_FALSE(tree.HasScrollBar());
}

}  // namespace
}  // namespace tarsel
