#include "skin/transparent_list_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "support/fake_host.h"

namespace tarsel {
namespace {

using testing::DrawCall;
using testing::FakeEditField;
using testing::FakeWindowHost;
using testing::RecordingCanvas;

std::u16string Decimal(long long value) {
  const std::string digits = std::to_string(value);
  return {digits.begin(), digits.end()};
}

// What the list sent its parent, with the old text of a row change read during the call.
struct Sent {
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
  std::u16string oldText;
  friend bool operator==(const Sent&, const Sent&) = default;
};

// A dialog holding one list: paints it, hands it the mouse and keys, records what it is told.
class ListDialog : public WindowHandler, public ListBoxParent {
 public:
  SkinSource Skin() const override { return {}; }
  void OnPaint(Canvas& canvas) override {
    if (list) list->Paint(canvas);
  }
  void OnMouseDown(MouseButton, int x, int y) override { list->OnMouseDown(x, y); }
  void OnMouseUp(MouseButton, int x, int y) override { list->OnMouseUp(x, y); }
  void OnMouseMove(int x, int y, bool down) override { list->OnMouseMove(x, y, down); }
  void OnMouseDoubleClick(MouseButton, int x, int y) override { list->OnMouseDoubleClick(x, y); }
  void OnMouseWheel(int x, int y, int delta) override { list->OnMouseWheel(x, y, delta); }
  void OnKeyDown(uint8_t key) override { list->OnKeyDown(key); }
  intptr_t OnMessage(uint32_t, uintptr_t, intptr_t) override { return 0; }

  intptr_t OnListMessage(CTransparentListBox&, uint32_t m, uintptr_t w, intptr_t l) override {
    std::u16string old;
    if (m == WM_LIST_ITEM_CHANGED) old = *reinterpret_cast<const std::u16string*>(l);
    sent.push_back({m, w, m == WM_LIST_ITEM_CHANGED ? 0 : l, old});
    if (onMessage) onMessage(m, w, l);
    return 0;
  }
  void OnListSelectionChanged(CTransparentListBox& l) override {
    selectionNotices.push_back(l.Selected());
  }

  CTransparentListBox* list = nullptr;
  std::vector<Sent> sent;
  std::vector<int> selectionNotices;
  std::function<void(uint32_t, uintptr_t, intptr_t)> onMessage;
};

// The macro manager's event list: 113 x 275 at (150, 80), rows 16 high.
constexpr Rect kEventListBounds{150, 80, 262, 354};

class ListBoxTest : public ::testing::Test {
 protected:
  void Make(ListEditMode mode, std::vector<std::u16string> rows, bool sorted = false,
            int editMaxLength = 0) {
    list = std::make_unique<CTransparentListBox>(
        host, dialog, ListBoxOptions{kEventListBounds, mode, sorted, editMaxLength});
    list->SetListFont(16, u"Arial", {255, 255, 255}, {0, 255, 255}, true, {0, 0, 0}, 2);
    dialog.list = list.get();
    for (const auto& r : rows) list->AddRow(r);
  }
  // Dialog point in the middle of a visible row.
  static Point RowPoint(int visibleRow) {
    return {kEventListBounds.left + 20, kEventListBounds.top + visibleRow * 16 + 8};
  }
  // Double-clicks a row and returns the editor that opened (nullptr when none).
  FakeEditField* OpenEditor(int visibleRow) {
    const Point p = RowPoint(visibleRow);
    host.DoubleClick(p.x, p.y);
    dialog.sent.clear();
    return host.edits.Find(CEditHelper::kControlId);
  }
  std::vector<std::u16string> Rows() const {
    std::vector<std::u16string> rows;
    for (int i = 0; i < list->RowCount(); ++i) rows.push_back(list->RowText(i));
    return rows;
  }

  ListDialog dialog;
  FakeWindowHost host{dialog};
  std::unique_ptr<CTransparentListBox> list;
};

TEST_F(ListBoxTest, DoubleClickOpensAnEditorOverTheRowWithItsNumber) {
  Make(ListEditMode::MacroEvents, {u"250 ms", u"A dn", u"A up"});
  const Point p = RowPoint(0);
  host.DoubleClick(p.x, p.y);
  ASSERT_EQ(dialog.sent.size(), 1u);
  EXPECT_EQ(dialog.sent[0].message, WM_LIST_EDIT_BEGIN);
  FakeEditField* editor = host.edits.Find(CEditHelper::kControlId);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Text(), u"250");
  EXPECT_TRUE(editor->Options().digitsOnly);
  EXPECT_TRUE(editor->Options().border);
  EXPECT_EQ(editor->Options().font.weight, 700);
  EXPECT_TRUE(editor->selectedAll);
  EXPECT_TRUE(editor->HasFocus());
  // Two pixels taller than the row at each edge, as wide as the rows.
  EXPECT_EQ(editor->Geometry(), (Rect{150, 78, 262, 97}));
  EXPECT_EQ(list->ItemBeingEdited(), 0);
}

TEST_F(ListBoxTest, KeyRowsOfTheEventListAreNotEditedInPlace) {
  Make(ListEditMode::MacroEvents, {u"250 ms", u"A dn", u"A up"});
  for (int row : {1, 2}) {
    const Point p = RowPoint(row);
    host.DoubleClick(p.x, p.y);
    EXPECT_EQ(list->Selected(), row);
  }
  EXPECT_EQ(host.edits.Count(), 0);
  EXPECT_TRUE(dialog.sent.empty());
}

// A delay edit always tells the parent the value, limited to 2..60000; the row changes only when
// its text does.
TEST_F(ListBoxTest, DelayEditsCommitTheLimitedValue) {
  struct Case {
    std::u16string typed;
    std::u16string row;
    intptr_t value;
  } cases[] = {
      {u"70000", u"60000 ms", 60000},
      {u"1", u"2 ms", 2},
      {u"", u"2 ms", 2},
      {u"99999999999999999999999", u"60000 ms", 60000},  // no overflow into a small number
      {u"300", u"300 ms", 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
    Make(ListEditMode::MacroEvents, {u"250 ms", u"A dn"});
    FakeEditField* editor = OpenEditor(0);
    ASSERT_NE(editor, nullptr);
    editor->Type(c.typed);  // over the selected text
    editor->ReleaseEnter();
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{c.row, u"A dn"}));
    const std::vector<Sent> expected = {{WM_LIST_EDIT_DONE, 0, c.value, {}},
                                        {WM_LIST_ITEM_CHANGED, 0, 0, u"250 ms"}};
    EXPECT_EQ(dialog.sent, expected);
    EXPECT_EQ(list->Selected(), 0);
    EXPECT_FALSE(list->IsEditing());
  }
}

TEST_F(ListBoxTest, UnchangedTextKeepsTheRowButADelayEditStillSendsItsValue) {
  Make(ListEditMode::MacroEvents, {u"250 ms", u"A dn"});
  OpenEditor(0)->ReleaseEnter();
  EXPECT_EQ(dialog.sent, (std::vector<Sent>{{WM_LIST_EDIT_DONE, 0, 250, {}}}));

  Make(ListEditMode::Rename, {u"Macro_001", u"Macro_002"});
  OpenEditor(1)->ReleaseEnter();
  EXPECT_TRUE(dialog.sent.empty());
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Macro_001", u"Macro_002"}));
}

// Enter commits once although the loss of focus that follows sends a second end; Escape
// discards, and its later end notice finds no edit; a click elsewhere commits.
TEST_F(ListBoxTest, EndingAnEditByEnterEscapeOrFocusLoss) {
  enum class End { Enter, EscapeThenFocusLoss, ClickElsewhere };
  struct Case {
    End end;
    std::u16string row;
    std::size_t messages;
  } cases[] = {
      {End::Enter, u"Boss", 1},
      {End::EscapeThenFocusLoss, u"Macro_001", 0},
      {End::ClickElsewhere, u"Boss", 1},
  };
  for (const Case& c : cases) {
    Make(ListEditMode::Rename, {u"Macro_001"});
    FakeEditField* editor = OpenEditor(0);
    ASSERT_NE(editor, nullptr);
    editor->Type(u"Boss");
    switch (c.end) {
      case End::Enter:
        editor->ReleaseEnter();
        list->OnMessage(WM_EDIT_END, 1, 0);
        break;
      case End::EscapeThenFocusLoss:
        editor->ReleaseEscape();
        list->OnMessage(WM_EDIT_END, 1, 0);
        break;
      case End::ClickElsewhere:
        host.edits.ClickElsewhere();
        break;
    }
    EXPECT_EQ(Rows(), std::vector<std::u16string>{c.row});
    EXPECT_EQ(dialog.sent.size(), c.messages);
    EXPECT_EQ(host.edits.Count(), 0);
    EXPECT_EQ(list->ItemBeingEdited(), -1);
  }
}

// Renaming a profile in a sorted list moves the row and tells the parent where it went; an
// emptied name keeps the old one; the name is cut at the field's length however it came in.
TEST_F(ListBoxTest, ProfileRenameInASortedList) {
  Make(ListEditMode::ProfileRename, {u"Profile_2", u"alpha", u"Beta"}, true, 10);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"alpha", u"Beta", u"Profile_2"}));

  FakeEditField* editor = OpenEditor(0);
  editor->Paste(u"Zeta-with-a-long-name");
  editor->ReleaseEnter();
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Beta", u"Profile_2", u"Zeta-with-"}));
  const std::vector<Sent> expected = {{WM_LIST_ITEM_CHANGED, 2, 0, u"alpha"},
                                      {WM_LIST_EDIT_DONE, 0, 2, {}}};
  EXPECT_EQ(dialog.sent, expected);
  EXPECT_EQ(list->Selected(), 2);

  editor = OpenEditor(0);
  editor->SetText(u"");
  editor->ReleaseEnter();
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Beta", u"Profile_2", u"Zeta-with-"}));
  EXPECT_TRUE(dialog.sent.empty());
}

// The event list's delay handler rebuilds the rows from the edited macro; the list must not then
// replace a row a second time.
TEST_F(ListBoxTest, AParentThatRebuildsTheRowsOnTheValueKeepsItsRows) {
  Make(ListEditMode::MacroEvents, {u"250 ms", u"A dn", u"A up"});
  dialog.onMessage = [&](uint32_t m, uintptr_t, intptr_t value) {
    if (m != WM_LIST_EDIT_DONE) return;
    list->Clear();
    for (auto r : {Decimal(value) + u" ms", std::u16string(u"A dn"), std::u16string(u"A up")}) {
      list->AddRow(r);
    }
  };
  FakeEditField* editor = OpenEditor(0);
  editor->Type(u"500");
  editor->ReleaseEnter();
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"500 ms", u"A dn", u"A up"}));
  EXPECT_EQ(dialog.sent.size(), 1u);
}

TEST_F(ListBoxTest, ScrollingOrWheelingCommitsAnOpenEditFirst) {
  std::vector<std::u16string> rows;
  for (int i = 0; i < 40; ++i) rows.push_back(Decimal(100 + i) + u" ms");
  for (int way = 0; way < 2; ++way) {
    Make(ListEditMode::MacroEvents, rows);
    FakeEditField* editor = OpenEditor(0);
    editor->Type(u"7");
    if (way == 0) {
      dialog.OnMouseWheel(200, 200, -120);
      EXPECT_EQ(list->TopIndex(), 3);
    } else {
      // The scroll bar's lower arrow.
      host.Click(kEventListBounds.right - 3, kEventListBounds.bottom - 3);
      EXPECT_EQ(list->TopIndex(), 1);
    }
    EXPECT_EQ(list->RowText(0), u"7 ms");
    EXPECT_FALSE(list->IsEditing());
  }
}

TEST_F(ListBoxTest, ClicksDragsAndKeysMoveTheSelectionAndTellTheParent) {
  std::vector<std::u16string> rows;
  for (int i = 0; i < 30; ++i) rows.push_back(u"Macro_" + Decimal(i));
  Make(ListEditMode::Rename, rows);
  const Point p = RowPoint(2);
  host.Click(p.x, p.y);
  host.Click(p.x, p.y);  // the same row again: no notice
  dialog.OnMouseDown(MouseButton::Left, p.x, p.y);
  dialog.OnMouseMove(p.x, p.y + 16, true);
  dialog.OnMouseUp(MouseButton::Left, p.x, p.y + 16);
  dialog.OnKeyDown(0x28);  // down
  dialog.OnKeyDown(0x23);  // end
  dialog.OnKeyDown(0x24);  // home
  dialog.OnKeyDown(0x26);  // up, already at the top: no notice
  EXPECT_EQ(dialog.selectionNotices, (std::vector<int>{2, 3, 4, 29, 0}));
  list->SetSelected(20);  // the dialog's own choice: shown, not notified
  EXPECT_EQ(dialog.selectionNotices.size(), 5u);
  EXPECT_EQ(list->TopIndex(), 20 - list->RowsPerPage() + 1);
  // A click below the last row or outside the list selects nothing.
  Make(ListEditMode::Rename, {u"a"});
  host.Click(RowPoint(5).x, RowPoint(5).y);
  host.Click(10, 10);
  EXPECT_EQ(list->Selected(), -1);
}

TEST_F(ListBoxTest, EventRowsShowTheirIconsOverTheFixedBackground) {
  Make(ListEditMode::MacroEvents, {u"250 ms", u"A dn", u"A up", u"note"});
  list->SetSelected(1);
  RecordingCanvas canvas;
  list->Paint(canvas);

  // The list's block of the built-in picture first, then each row's own part of it.
  const auto& calls = canvas.calls;
  auto background = std::find_if(calls.begin(), calls.end(), [](const DrawCall& c) {
    return c.kind == DrawCall::ResourcePart && c.resource == ResourcePicture::ListBackground;
  });
  ASSERT_NE(background, calls.end());
  EXPECT_EQ((std::vector<int>{background->srcX, background->srcY, background->width,
                              background->height, background->x, background->y}),
            (std::vector<int>{7, 22, 113, 275, 150, 80}));

  struct Row {
    std::u16string text;
    int y;
    Rgb colour;
    std::optional<ResourcePicture> icon;
  } expected[] = {
      {u"250 ms", 80, {255, 255, 255}, ResourcePicture::EventDelayIcon},
      {u"A ", 96, {0, 255, 255}, ResourcePicture::EventPressIcon},
      {u"A ", 112, {255, 255, 255}, ResourcePicture::EventReleaseIcon},
      {u"note", 128, {255, 255, 255}, std::nullopt},
  };
  std::vector<const DrawCall*> texts;
  std::vector<const DrawCall*> icons;
  for (const DrawCall& c : calls) {
    if (c.kind == DrawCall::Text) texts.push_back(&c);
    if (c.kind == DrawCall::ResourcePart && c.resource != ResourcePicture::ListBackground) {
      icons.push_back(&c);
    }
  }
  ASSERT_EQ(texts.size(), 8u);  // shadow and text per row
  ASSERT_EQ(icons.size(), 3u);
  std::size_t icon = 0;
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Row& row = expected[i];
    const DrawCall& shadow = *texts[2 * i];
    const DrawCall& text = *texts[2 * i + 1];
    EXPECT_EQ(shadow.text, row.text);
    EXPECT_EQ((std::vector<int>{shadow.x, shadow.y}), (std::vector<int>{152, row.y + 2}));
    EXPECT_EQ(shadow.colour, (Rgb{0, 0, 0}));
    EXPECT_EQ(text.text, row.text);
    EXPECT_EQ((std::vector<int>{text.x, text.y}), (std::vector<int>{150, row.y}));
    EXPECT_EQ(text.colour, row.colour);
    // Text stays inside its row and the list.
    EXPECT_EQ(text.clip, (Rect{150, row.y, 262, row.y + 15}));
    if (row.icon) {
      EXPECT_EQ(icons[icon]->resource, *row.icon);
      EXPECT_EQ((std::vector<int>{icons[icon]->x, icons[icon]->y}),
                (std::vector<int>{263 - 20, row.y}));
      ++icon;
    }
  }
}

TEST_F(ListBoxTest, ADisabledListDrawsBlackTextWithAWhiteShadowAndTakesNoInput) {
  Make(ListEditMode::Rename, {u"Macro_001"});
  list->SetEnabled(false);
  RecordingCanvas canvas;
  list->Paint(canvas);
  std::vector<Rgb> colours;
  for (const DrawCall& c : canvas.calls) {
    if (c.kind == DrawCall::Text) colours.push_back(c.colour);
  }
  EXPECT_EQ(colours, (std::vector<Rgb>{{255, 255, 255}, {0, 0, 0}}));
  EXPECT_EQ(OpenEditor(0), nullptr);
  EXPECT_EQ(list->Selected(), -1);
}

// Rows that do not fit get a scroll bar beside them; the last row shown is cut at the list's
// bottom edge, never drawn below it.
TEST_F(ListBoxTest, RowsThatDoNotFitScrollInsideTheList) {
  std::vector<std::u16string> rows;
  for (int i = 0; i < 20; ++i) rows.push_back(u"Macro_" + Decimal(i));
  Make(ListEditMode::Rename, rows);
  EXPECT_TRUE(list->HasScrollBar());
  EXPECT_EQ(list->RowsPerPage(), 17);
  RecordingCanvas canvas;
  list->Paint(canvas);
  int lastTextY = 0;
  for (const DrawCall& c : canvas.calls) {
    if (c.kind == DrawCall::Clip || !c.clip) continue;
    EXPECT_GE(c.clip->top, kEventListBounds.top);
    EXPECT_LE(c.clip->bottom, kEventListBounds.bottom);
    EXPECT_LE(c.clip->right, kEventListBounds.right);
    if (c.kind == DrawCall::Text) {
      lastTextY = c.y;
      EXPECT_LE(c.clip->right, kEventListBounds.right - CTransparentListBox::kScrollBarWidth);
    }
  }
  EXPECT_EQ(lastTextY, kEventListBounds.top + 17 * 16);  // the 18th row, partly shown
  EXPECT_EQ(canvas.calls.back().kind, DrawCall::Clip);
  EXPECT_EQ(canvas.calls.back().clip, std::nullopt);

  list->SetTopIndex(100);
  EXPECT_EQ(list->TopIndex(), 3);
}

TEST(DelayFromEditText, TakesTheLeadingDigitsWithinTheLimits) {
  const std::pair<std::u16string_view, int> cases[] = {{u"250", 250},
                                                       {u"12ab", 12},
                                                       {u"abc", 2},
                                                       {u"0", 2},
                                                       {u"60001", 60000},
                                                       {u"00000000000000000000000100", 100},
                                                       {u"184467440737095516160", 60000}};
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(DelayFromEditText(text), value) << std::string(text.begin(), text.end());
  }
}

}  // namespace
}  // namespace tarsel
