// The macro manager window on the fake host: recording through the key source, the buttons, the
// in-place edits, the context menu, and what OK and Cancel hand back.
#include "macro_dialog/macro_record_dlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "support/fake_host.h"
#include "support/fake_key_source.h"
#include "support/fake_services.h"
#include "support/virtual_clock.h"

namespace tarsel {
namespace {

using testing::FakeDialogs;
using testing::FakeKeySource;
using testing::FakeWindowFactory;
using testing::FakeWindowHost;
using testing::VirtualClock;

// Points inside the window's buttons and lists.
constexpr Point kRecord{300, 110};
// Points are in window coordinates and are chosen to land inside the control they name.
constexpr Point kDelayBox{375, 175};
constexpr Point kLoopBox{300, 320};
constexpr Point kNew{40, 380};
constexpr Point kDelete{100, 380};
constexpr Point kOk{300, 410};
constexpr Point kCancel{360, 410};
constexpr Point kBackground{200, 30};
// The first row of each list; rows are 16 pixels apart.
constexpr Point kMacroRow0{40, 85};
constexpr Point kEventRow0{170, 85};
// Rows are 16 pixels apart: Row(kMacroRow0, 1) is {40, 101}.
Point Row(Point first, int row) {
  return {first.x, first.y + row * 16};
}

class MacroRecordDlgTest : public ::testing::Test {
 protected:
  // The background size is set before any window opens, so each window the factory makes has this
  // size.
  MacroRecordDlgTest() { factory_.backgroundSize = Size{416, 438}; }

  // Names go into consecutive records from 0, each with a loop count of 1. The records after them
  // stay zeroed, so listing ends after the last name.
  static MacroLibrary Library(std::initializer_list<std::u16string> names) {
    MacroLibrary library{};
    std::size_t r = 0;
    for (const std::u16string& name : names) {
      library.records[r].SetName(name);
      library.records[r++].SetLoopCount(1);
    }
    return library;
  }

  // Each call builds a new dialog that replaces the previous one and returns the host the factory
  // made last. The click, key and field helpers all act on that latest host.
  FakeWindowHost& Open(const MacroLibrary& library, Language language = Language::English) {
    dlg_ = std::make_unique<CMacroRecordDlg>(services_);
    dlg_->Open(library, {nullptr, "/skins/english/", language});
    return *factory_.last;
  }
  void Click(Point p) { factory_.last->Click(p.x, p.y); }
  // Passes the result the window ended with, or 0 when it has not ended.
  std::optional<MacroSlotMoves> Close(MacroLibrary& master) {
    const int result = factory_.last->endResult.value_or(0);
    return dlg_->Close(master, result);
  }
  // Pumping right after posting lets the dialog handle the key before the next step. The assertion
  // fails if the source refuses the post.
  void Key(uint8_t key, bool release, KeyEventTime at) {
    ASSERT_TRUE(keys_.PostAt(key, release, at));
    factory_.last->PumpAll();
  }
  bool Shows(std::u16string_view text) const {
    return factory_.last->lastFrame.FindText(text) != nullptr;
  }
  testing::FakeEditField* EditField(int id) const { return factory_.last->edits.Find(id); }

  // Members are built in declaration order, so keys_ exists before hook_ takes it, and the
  // factory, dialogs, hook, clock and labels exist before services_ takes them.
  const KeyLabels labels_ = KeyLabels::BuildKeyLabels();
  FakeWindowFactory factory_;
  FakeDialogs dialogs_;
  FakeKeySource keys_;
  KeyboardHook hook_{keys_};
  VirtualClock clock_;
  MacroManagerServices services_{factory_, dialogs_, hook_, clock_, labels_};
  std::unique_ptr<CMacroRecordDlg> dlg_;
};

// The timer must be set when the window opens. The press at 1000 and release at 1150 become a 150
// ms gap. In the device string, A is 0x01 0x04 and the release takes four bytes, ending 0x00 0x96,
// which is 150 high byte first. Stopping removes the hook, and OK copies the recording into record
// 0 with flags set to 1.
TEST_F(MacroRecordDlgTest, ARecordingThroughTheWindowReachesTheLibraryOnOk) {
  MacroLibrary master = Library({u"Macro_001"});
  FakeWindowHost& host = Open(master);
  EXPECT_EQ(host.timers[kMacroNameTimer], kMacroNameTimerMs);
  Click(kDelayBox);
  Click(kRecord);
  EXPECT_EQ(keys_.mode, KeyCaptureMode::PressesAndReleases);
  EXPECT_TRUE(Shows(u"Stop Recording"));
  Key(0x41, false, 1000);
  Key(0x41, true, 1150);
  Click(kRecord);
  EXPECT_FALSE(keys_.Installed());
  EXPECT_TRUE(Shows(u"Start Recording"));
  EXPECT_TRUE(Shows(u"150 ms"));
  Click(kOk);
  ASSERT_EQ(host.endResult, kMacroManagerOk);
  ASSERT_TRUE(Close(master).has_value());
  const EventString& device = master.records[0].deviceEvents;
  EXPECT_EQ(std::vector<uint8_t>(device.begin(), device.begin() + 8),
            (std::vector<uint8_t>{0x01, 0x04, 0xFF, 0x04, 0x00, 0x96, 0, 0}));
  EXPECT_EQ(master.records[0].flags, 1);
}

// Cancel during a running recording returns no moves, leaves every byte of the library unchanged,
// and still removes the key hook.
TEST_F(MacroRecordDlgTest, CancelLeavesTheLibraryAsItWas) {
  MacroLibrary master = Library({u"a"});
  const MacroLibrary before = master;
  Open(master);
  Click(kNew);
  Click(kRecord);
  Key(0x42, false, 10);
  Click(kCancel);
  EXPECT_FALSE(Close(master).has_value());
  EXPECT_EQ(std::memcmp(&master, &before, sizeof(MacroLibrary)), 0);
  EXPECT_FALSE(keys_.Installed());
}

TEST_F(MacroRecordDlgTest, ARecordingThatEndsByItselfShowsItAndTellsTheUser) {
  MacroLibrary master = Library({u"a"});
  Open(master);
  Click(kRecord);
  KeyEventTime t = 0;
  // 36 taps make 72 events, and none of them ends the recording or shows a box.
  for (int i = 0; i < 36; ++i) {
    Key(0x41, false, t += 5);
    Key(0x41, true, t += 5);
  }
  EXPECT_TRUE(dialogs_.shown.empty());
  // The next press ends the recording by itself: the button reverts, the hook is removed, and
  // exactly one box captioned "Macro Manager" appears.
  Key(0x42, false, t += 5);
  EXPECT_TRUE(Shows(u"Start Recording"));
  EXPECT_FALSE(keys_.Installed());
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].caption, u"Macro Manager");
}

TEST_F(MacroRecordDlgTest, RecordingWithoutAKeySourceChangesNothingAndSaysSo) {
  MacroLibrary master = Library({u"a"});
  master.records[0].displayEvents[0] = 0x01;
  master.records[0].displayEvents[1] = 0x41;
  master.records[0].deviceEvents[0] = 0x01;
  master.records[0].deviceEvents[1] = 0x04;
  Open(master);
  // Making the key source fail before Record is clicked means starting fails. The box appears, the
  // button keeps its label, and the macro keeps its single event row.
  keys_.works = false;
  Click(kRecord);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  factory_.last->Repaint();
  EXPECT_TRUE(Shows(u"Start Recording"));
  EXPECT_EQ(dlg_->Editor().EventRows().size(), 1u);

  // An empty library has no macro to record into, so Record only prompts.
  Open(MacroLibrary{});
  dialogs_.shown.clear();
  Click(kRecord);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, u"Please select a Macro file to record \n");
}

TEST_F(MacroRecordDlgTest, DeleteAsksFirstAndKeysOfMovedMacrosAreReported) {
  MacroLibrary master = Library({u"a", u"b", u"c"});
  Open(master);
  Click(Row(kMacroRow0, 1));
  // Each answer is consumed by the next confirmation box. Cancel leaves all three rows.
  dialogs_.answers = {MessageBoxResult::Cancel};
  Click(kDelete);
  EXPECT_EQ(dlg_->Editor().MacroRows().size(), 3u);
  dialogs_.answers = {MessageBoxResult::Ok};
  Click(kDelete);
  EXPECT_EQ(dialogs_.shown.back().text, u"Confirm to delete?");
  EXPECT_EQ(dlg_->Editor().MacroRows(), (std::vector<std::u16string>{u"a", u"c"}));
  Click(kOk);
  const auto result = Close(master);
  ASSERT_TRUE(result.has_value());
  // The moves are indexed by the old slot: 0 stays at 0, the deleted 1 has no target, and 2 moves
  // to 1. The library saved on OK is compacted to a and c.
  EXPECT_EQ((*result)[0].to, 0);
  EXPECT_FALSE((*result)[1].to.has_value());
  EXPECT_EQ((*result)[2].to, 1);
  EXPECT_EQ(MacroNames(master), (std::vector<std::u16string>{u"a", u"c"}));
}

TEST_F(MacroRecordDlgTest, InPlaceRenamesCountOnOkAndNeverLeaveAnEmptyName) {
  MacroLibrary master = Library({u"a", u"b"});
  FakeWindowHost& host = Open(master);
  host.DoubleClick(kMacroRow0.x, kMacroRow0.y);
  ASSERT_TRUE(dlg_->MacroList()->IsEditing());
  // Text typed into the open in-place edit (field 1) counts even though OK is clicked before the
  // edit ends.
  EditField(1)->Type(u"Run");  // typed just before OK
  Click(kOk);
  ASSERT_TRUE(Close(master).has_value());
  EXPECT_EQ(master.records[0].Name(), u"Run");

  Open(master);
  factory_.last->DoubleClick(Row(kMacroRow0, 1).x, Row(kMacroRow0, 1).y);
  ASSERT_TRUE(dlg_->MacroList()->IsEditing());
  // Clearing the name and clicking away ends the edit. After the name timer fires, the record
  // still reads "b", so an empty name is never stored.
  EditField(1)->SetText(u"");
  factory_.last->edits.ClickElsewhere();
  EXPECT_FALSE(dlg_->MacroList()->IsEditing());
  dlg_->OnTimer(kMacroNameTimer);
  EXPECT_EQ(dlg_->Editor().Working().records[1].Name(), u"b");
}

// The row shows what the edit left as soon as the edit ends, however it ends.
TEST_F(MacroRecordDlgTest, AnEndedInPlaceEditShowsAtOnce) {
  MacroLibrary master = Library({u"a"});
  // A dn, 100 ms, B dn
  const std::vector<uint8_t> display = {0x01, 0x41, 0x64, 0x42};
  std::copy(display.begin(), display.end(), master.records[0].displayEvents.begin());
  // The device string copies the display bytes, then swaps in the device codes 0x04 for A and 0x05
  // for B, as a recording would write them.
  master.records[0].deviceEvents = master.records[0].displayEvents;
  master.records[0].deviceEvents[1] = 0x04;
  master.records[0].deviceEvents[3] = 0x05;
  FakeWindowHost& host = Open(master);
  host.DoubleClick(kMacroRow0.x, kMacroRow0.y);
  EditField(1)->SetText(u"Run");
  EditField(1)->ReleaseEnter();
  EXPECT_TRUE(Shows(u"Run"));
  EXPECT_FALSE(Shows(u"a"));

  const Point delayRow = Row(kEventRow0, 1);
  host.Click(delayRow.x, delayRow.y);
  host.DoubleClick(delayRow.x, delayRow.y);
  EditField(1)->SetText(u"300");
  host.edits.ClickElsewhere();
  EXPECT_TRUE(Shows(u"300 ms"));
  EXPECT_FALSE(Shows(u"100 ms"));
}

// A full macro takes nothing more, says so, and a delay there cannot grow into the long form.
TEST_F(MacroRecordDlgTest, AFullMacroSaysSoAndKeepsEveryEvent) {
  MacroLibrary master = Library({u"a"});
  EventString& display = master.records[0].displayEvents;
  EventString& device = master.records[0].deviceEvents;
  // A dn, 100 ms, A up, then taps of B to the end.
  for (std::size_t at = 0; at < kEventStringSize; at += 2) {
    const bool release = (at / 2) % 2 == 1;
    display[at] = at == 2 ? 0xE4 : release ? 0x81 : 0x01;
    display[at + 1] = at < 4 ? 0x41 : 0x42;
    device[at] = display[at];
    device[at + 1] = at < 4 ? 0x04 : 0x05;
  }
  FakeWindowHost& host = Open(master);
  // One menu answer is taken per right-click. Both inserts are refused with a box, and no key
  // capture starts.
  host.menuAnswers = {kCmdInsertBefore, kCmdLeftClick};
  dlg_->OnMouseDown(MouseButton::Right, kEventRow0.x, kEventRow0.y);
  dlg_->OnMouseDown(MouseButton::Right, kEventRow0.x, kEventRow0.y);
  EXPECT_FALSE(keys_.Installed()) << "no capture starts";
  ASSERT_EQ(dialogs_.shown.size(), 2u);
  for (const auto& box : dialogs_.shown) {
    EXPECT_NE(box.text.find(u"The macro is full"), std::u16string::npos);
  }

  const Point delayRow = Row(kEventRow0, 1);
  host.Click(delayRow.x, delayRow.y);
  host.DoubleClick(delayRow.x, delayRow.y);
  // 500 ms would need the long form, which does not fit. The box names 126 ms, and the row, the
  // drawn frame and the display bytes all keep 100 ms.
  EditField(1)->SetText(u"500");
  EditField(1)->ReleaseEnter();
  ASSERT_EQ(dialogs_.shown.size(), 3u);
  EXPECT_NE(dialogs_.shown[2].text.find(u"126 ms"), std::u16string::npos);
  EXPECT_EQ(dlg_->EventList()->RowText(1), u"100 ms") << "the row keeps its delay";
  EXPECT_TRUE(Shows(u"100 ms"));
  EXPECT_EQ(dlg_->Editor().Working().records[0].displayEvents, display);

  // The same in Chinese.
  Open(master, Language::Chinese);
  factory_.last->menuAnswers = {kCmdInsertAfter};
  dlg_->OnMouseDown(MouseButton::Right, kEventRow0.x, kEventRow0.y);
  ASSERT_EQ(dialogs_.shown.size(), 4u);
  EXPECT_NE(dialogs_.shown[3].text.find(u"宏已满"), std::u16string::npos);
}

TEST_F(MacroRecordDlgTest, DelayRowsAreEditedInPlaceAndEscapeDiscards) {
  MacroLibrary master = Library({u"a"});
  // A dn, 100 ms, B dn
  const std::vector<uint8_t> display = {0x01, 0x41, 0x64, 0x42};
  std::copy(display.begin(), display.end(), master.records[0].displayEvents.begin());
  master.records[0].deviceEvents = master.records[0].displayEvents;
  master.records[0].deviceEvents[1] = 0x04;
  master.records[0].deviceEvents[3] = 0x05;
  FakeWindowHost& host = Open(master);
  const Point delayRow = Row(kEventRow0, 1);
  host.Click(delayRow.x, delayRow.y);
  host.DoubleClick(delayRow.x, delayRow.y);
  ASSERT_TRUE(dlg_->EventList()->IsEditing());
  EXPECT_EQ(EditField(1)->Text(), u"100");
  EditField(1)->SetText(u"200");
  // Escape discards the typed 200, and the row still reads 100 ms.
  EditField(1)->ReleaseEscape();
  EXPECT_FALSE(dlg_->EventList()->IsEditing());
  EXPECT_EQ(dlg_->Editor().EventRows()[1].text, u"100 ms");

  host.DoubleClick(delayRow.x, delayRow.y);
  // An empty entry commits 2 ms, which is stored as byte 0x02 at display index 2.
  EditField(1)->SetText(u"");  // no number: the shortest edited delay
  EditField(1)->ReleaseEnter();
  EXPECT_EQ(dlg_->Editor().EventRows()[1].text, u"2 ms");
  EXPECT_EQ(dlg_->EventList()->RowText(1), u"2 ms");
  EXPECT_EQ(dlg_->Editor().Working().records[0].displayEvents[2], 0x02);

  // Key rows are not edited in place.
  host.Click(kEventRow0.x, kEventRow0.y);
  host.DoubleClick(kEventRow0.x, kEventRow0.y);
  EXPECT_FALSE(dlg_->EventList()->IsEditing());
}

TEST_F(MacroRecordDlgTest, TheContextMenuInsertsMouseClicksInEitherLanguage) {
  MacroLibrary master = Library({u"a"});
  master.records[0].displayEvents[0] = 0x01;
  master.records[0].displayEvents[1] = 0x41;
  master.records[0].deviceEvents[0] = 0x01;
  master.records[0].deviceEvents[1] = 0x04;
  FakeWindowHost& host = Open(master, Language::Chinese);
  host.Repaint();
  EXPECT_TRUE(Shows(u"宏管理器"));
  EXPECT_TRUE(Shows(u"开始录制"));
  // Choosing Left Click directly appends a press and a release (0x01 0xF0, then 0x81 0xF0) after
  // the existing A press. The last row then reads "MsLB up".
  host.menuAnswers = {kCmdLeftClick};
  dlg_->OnMouseDown(MouseButton::Right, kEventRow0.x, kEventRow0.y);
  ASSERT_EQ(host.menus.size(), 1u);
  const std::vector<MenuItem>& items = host.menus[0].items;
  // The menu has five entries. Entry 2 holds the mouse-button submenus, each with its own click
  // entries, in Chinese here.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].text, u"在之前开始录入");
  EXPECT_EQ(items[2].text, u"插入鼠标按键");
  EXPECT_EQ(items[2].submenu[2].text, u"中健");
  EXPECT_EQ(items[2].submenu[0].submenu[2].text, u"单击");
  EXPECT_EQ(items[4].text, u"删除");
  EXPECT_EQ(dlg_->Editor().EventRows().back().text, u"MsLB up");
  const EventString& display = dlg_->Editor().Working().records[0].displayEvents;
  EXPECT_EQ(std::vector<uint8_t>(display.begin(), display.begin() + 6),
            (std::vector<uint8_t>{0x01, 0x41, 0x01, 0xF0, 0x81, 0xF0}));
}

TEST_F(MacroRecordDlgTest, ButtonsLightUnderThePointerAndTheBackgroundDragsTheWindow) {
  FakeWindowHost& host = Open(Library({u"a"}));
  dlg_->OnMouseMove(kNew.x, kNew.y, false);
  EXPECT_TRUE(host.lastFrame.FindImage("button-new-over.png") != nullptr);
  dlg_->OnMouseMove(kBackground.x, kBackground.y, false);
  EXPECT_TRUE(host.lastFrame.FindImage("button-new-over.png") == nullptr);
  // A move with the button held over the background hands the drag to the host's system move.
  dlg_->OnMouseMove(kBackground.x + 1, kBackground.y, true);
  EXPECT_EQ(host.systemMoves, 1);
  // Neither Escape (27) nor Enter (13) ends the window.
  dlg_->OnKeyDown(27);
  dlg_->OnKeyDown(13);
  EXPECT_FALSE(host.endResult.has_value());
}

TEST_F(MacroRecordDlgTest, TheLoopOptionAndFieldStoreTheCount) {
  MacroLibrary master = Library({u"a"});
  Open(master);
  // Turning the loop option on enables field 1002, and its text becomes the count stored on OK.
  Click(kLoopBox);
  EXPECT_TRUE(EditField(1002)->IsEnabled());
  EditField(1002)->SetText(u"250");
  Click(kOk);
  ASSERT_TRUE(Close(master).has_value());
  EXPECT_EQ(master.records[0].LoopCount(), 250);

  Open(master);
  EXPECT_EQ(EditField(1002)->Text(), u"250");
  // Turning the option off resets the field to 1 and disables it.
  Click(kLoopBox);  // off: plays once
  EXPECT_EQ(EditField(1002)->Text(), u"1");
  EXPECT_FALSE(EditField(1002)->IsEnabled());
}

}  // namespace
}  // namespace tarsel
