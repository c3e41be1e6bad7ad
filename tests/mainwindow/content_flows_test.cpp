// The flows of the bottom buttons, the close button and the macro and profile dialogs.
#include <gtest/gtest.h>

#include "content_fixture.h"
#include "platform/messages.h"

namespace tarsel::testing {
namespace {

constexpr Point kSave{950, 620};
constexpr Point kCancel{890, 620};
constexpr Point kDefault{830, 620};
constexpr Point kProfile{50, 620};
constexpr Point kMacro{100, 350};

class ContentFlowTest : public ContentTest {
 protected:
  void SetUp() override { Start(); }
  void Click(Point p) { host.Click(p.x, p.y); }
  // Unsaved edits of the lighting, a slider and a key record.
  void Edit() {
    host.Click(100, 165);
    host.Click(100, 173 + 2 * 20 + 5);    // Wave
    probe.brightnessSlider().SetPos(45);  // as a drag would, through WM_SLIDER_CHANGED
    config->store.records[5].kind = KindMacro;
    host.Repaint();
    ASSERT_EQ(block().brightness, 45);
  }
};

TEST_F(ContentFlowTest, SaveWritesTheChangesUnderTheWaitCursorAndKeepsThem) {
  Edit();
  host.cursors.clear();
  Click(kSave);
  EXPECT_EQ(device.calls, std::vector<std::string>{"WriteChanges"});
  ASSERT_TRUE(device.written);
  EXPECT_EQ(device.written->effect, 3);
  EXPECT_EQ(device.written->brightness, 45);
  EXPECT_EQ(host.cursors, (std::vector<CursorShape>{CursorShape::Wait, CursorShape::Arrow}));
  EXPECT_EQ(config->savedBlock.effect, 3);
  EXPECT_EQ(config->savedStore.records[5].kind, KindMacro);
  EXPECT_EQ(KeymapBytes(), Serialized(KeymapSource::Live));
  EXPECT_TRUE(dialogs.shown.empty());
}

// A Save the keyboard left unanswered shows it as hung until a later Save gets its answers.
TEST_F(ContentFlowTest, ASaveToAHungKeyboardShowsItAsNotAnswering) {
  device.writeStatus = WriteStatus::NotConfirmed;
  device.answering = false;
  Edit();
  Click(kSave);
  host.Repaint();
  EXPECT_NE(host.lastFrame.FindText(u"Connected, not answering"), nullptr);
  EXPECT_EQ(host.lastFrame.FindText(u"Keyboard connected"), nullptr);
  device.writeStatus = WriteStatus::Confirmed;
  device.answering = true;
  Click(kSave);
  host.Repaint();
  EXPECT_NE(host.lastFrame.FindText(u"Keyboard connected"), nullptr);
}

TEST_F(ContentFlowTest, SaveThatTheKeyboardDidNotConfirmSaysSoAndKeepsTheSavedCopy) {
  device.writeStatus = WriteStatus::NotConfirmed;
  Edit();
  Click(kSave);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].caption, u"Save");
  EXPECT_NE(dialogs.shown[0].text.find(u"did not confirm"), std::u16string::npos);
  EXPECT_EQ(config->savedBlock.effect, 1);  // the next Save sends the lighting again
  EXPECT_EQ(config->savedStore.records[5].kind, KindSingle);
  // The edits themselves are kept, in memory and in keymap.bin.
  EXPECT_EQ(block().effect, 3);
  EXPECT_EQ(KeymapBytes(), Serialized(KeymapSource::Live));
  EXPECT_EQ(host.cursors.back(), CursorShape::Arrow);
}

// Save with the keyboard unplugged: nothing was sent, and the message says why, not that the
// keyboard failed to confirm.
TEST_F(ContentFlowTest, SaveWithoutAKeyboardSaysNoneIsConnectedAndKeepsEverythingForLater) {
  device.writeStatus = WriteStatus::NoKeyboard;
  Edit();
  Click(kSave);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].caption, u"Save");
  EXPECT_NE(dialogs.shown[0].text.find(u"No keyboard is connected"), std::u16string::npos);
  EXPECT_EQ(dialogs.shown[0].text.find(u"did not confirm"), std::u16string::npos);
  EXPECT_EQ(config->savedBlock.effect, 1);
  EXPECT_EQ(config->savedStore.records[5].kind, KindSingle);
  EXPECT_EQ(block().effect, 3);
  EXPECT_EQ(KeymapBytes(), Serialized(KeymapSource::Live));
}

// A Save cut by an unplug says the keyboard went away, not that it did not confirm; what it did
// not take stays for the next Save once it is back.
TEST_F(ContentFlowTest, SaveCutByAnUnplugSaysTheKeyboardWasDisconnectedAndKeepsEverything) {
  device.writeStatus = WriteStatus::Disconnected;
  Edit();
  Click(kSave);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].caption, u"Save");
  EXPECT_NE(dialogs.shown[0].text.find(u"The keyboard was disconnected"), std::u16string::npos);
  EXPECT_EQ(dialogs.shown[0].text.find(u"did not confirm"), std::u16string::npos);
  EXPECT_EQ(config->savedBlock.effect, 1);
  EXPECT_EQ(config->savedStore.records[5].kind, KindSingle);
  EXPECT_EQ(block().effect, 3);
  EXPECT_EQ(KeymapBytes(), Serialized(KeymapSource::Live));
}

class ChineseContentFlowTest : public ContentFlowTest {
 protected:
  void SetUp() override {
    settings.values["Language"] = "chinese";
    Start();
  }
};

TEST_F(ChineseContentFlowTest, UnconfirmedSaveAndDefaultSpeakChinese) {
  device.writeStatus = WriteStatus::NotConfirmed;
  Click(kSave);
  device.restoreConfirmed = false;
  dialogs.answers = {MessageBoxResult::Cancel, MessageBoxResult::Ok};
  Click(kDefault);
  Click(kDefault);
  ASSERT_EQ(dialogs.shown.size(), 4u);
  EXPECT_EQ(dialogs.shown[0].caption, u"保存");
  EXPECT_NE(dialogs.shown[0].text.find(u"键盘没有确认"), std::u16string::npos);
  device.writeStatus = WriteStatus::NoKeyboard;
  Click(kSave);
  ASSERT_EQ(dialogs.shown.size(), 5u);
  EXPECT_NE(dialogs.shown[4].text.find(u"未连接键盘"), std::u16string::npos);
  device.writeStatus = WriteStatus::Disconnected;
  Click(kSave);
  ASSERT_EQ(dialogs.shown.size(), 6u);
  EXPECT_NE(dialogs.shown[5].text.find(u"键盘已断开连接"), std::u16string::npos);
  EXPECT_EQ(dialogs.shown[1].text, u"确认恢复至出厂设置吗？");
  EXPECT_EQ(dialogs.shown[1].caption, u"出厂设置");
  EXPECT_EQ(dialogs.shown[3].caption, u"出厂设置");
  EXPECT_NE(dialogs.shown[3].text.find(u"键盘没有确认"), std::u16string::npos);
}

TEST_F(ContentFlowTest, CancelHidesAndRevertsUnsavedEditsWithoutTheKeyboard) {
  host.Show(ShowState::Normal);
  Edit();
  Click(kCancel);
  EXPECT_EQ(host.state, ShowState::Hidden);
  EXPECT_TRUE(device.calls.empty());
  EXPECT_EQ(block().effect, FactorySettings().effect);
  EXPECT_EQ(config->store.records[5].kind, KindSingle);
  // The brightness slider went back too, so painting does not bring the edit back.
  host.Repaint();
  EXPECT_EQ(block().brightness, FactorySettings().brightness);
  EXPECT_EQ(KeymapBytes(), Serialized(KeymapSource::Saved));
  EXPECT_FALSE(state().keyChanged[5]);
}

TEST_F(ContentFlowTest, CancelSetsTheViewFromTheSavedEffect) {
  block().effect = 52;
  Click(kSave);
  host.Click(100, 165);
  host.Click(100, 173 + 5);  // Static, unsaved
  EXPECT_FALSE(state().colorEditView);
  Click(kCancel);
  EXPECT_EQ(block().effect, 52);
  EXPECT_TRUE(state().colorEditView);
}

TEST_F(ContentFlowTest, CloseButtonWritesTheSavedPairAndEnds) {
  Edit();
  Click({990, 10});
  EXPECT_EQ(host.endResult, kDialogOk);
  EXPECT_EQ(KeymapBytes(), Serialized(KeymapSource::Saved));
  EXPECT_NE(Serialized(KeymapSource::Saved), Serialized(KeymapSource::Live));
}

// An RGB program's frames: the window follows each, keymap.bin (206 KB) only once they rest or the
// window ends, never losing one; a change kept at once takes what waited along.
TEST_F(ContentFlowTest, ClientFramesReachKeymapBinOnceTheyRestAndAtTheWindowsEnd) {
  device.commandOpen = true;
  host.Messages().Send(WM_DEVICE_STATE_READY, 0, 0);
  const auto change = [&](uint8_t speed, KeymapTiming timing) {
    FileStatus file;
    const WriteResult result = dlg.flows().ChangeForClient(
        [speed](DeviceStateBlock& b) { b.speed = speed; }, nullptr, timing, file);
    EXPECT_EQ(result.status, WriteStatus::Confirmed);
    EXPECT_TRUE(file.ok());
    EXPECT_EQ(block().speed, speed) << "the window follows every frame";
  };
  const auto before = KeymapBytes();
  for (uint8_t speed : {1, 2, 3}) change(speed, KeymapTiming::WhenQuiet);
  EXPECT_EQ(KeymapBytes(), before);
  ASSERT_TRUE(host.timers.contains(kKeymapRestTimerId));
  EXPECT_EQ(host.timers.at(kKeymapRestTimerId), kKeymapRestMs);
  dlg.OnTimer(kKeymapRestTimerId);
  EXPECT_FALSE(host.timers.contains(kKeymapRestTimerId));
  EXPECT_EQ(KeymapBytes(), Serialized(KeymapSource::Live));

  change(4, KeymapTiming::WhenQuiet);
  change(5, KeymapTiming::AtOnce);  // a mode, or tarselctl
  EXPECT_EQ(KeymapBytes(), Serialized(KeymapSource::Live));
  std::filesystem::remove(folder.path() / "keymap.bin");
  dlg.OnTimer(kKeymapRestTimerId);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "keymap.bin")) << "nothing was left to do";

  // A file that cannot be written then is told as a Save's failure is.
  std::filesystem::create_directory(folder.path() / "keymap.bin");
  change(6, KeymapTiming::WhenQuiet);
  dlg.OnTimer(kKeymapRestTimerId);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_NE(dialogs.shown[0].text.find(u"keymap.bin could not be saved"), std::u16string::npos);
  std::filesystem::remove(folder.path() / "keymap.bin");

  // A frame just before the end is kept as the keyboard holds it, without the unsaved edits.
  Edit();
  change(7, KeymapTiming::WhenQuiet);
  dlg.OnDestroy();
  EXPECT_EQ(KeymapBytes(), Serialized(KeymapSource::Saved));
  EXPECT_EQ(config->savedBlock.speed, 7);
  EXPECT_NE(config->savedBlock.effect, 3);
}

// Showing the wait cursor turns the event loop, where a client's request may be waiting: all the
// while the flow counts as keyboard work under way, so that the request waits for its end.
TEST_F(ContentFlowTest, FlowsThatTalkToTheKeyboardAreUnderWayWheneverTheCursorTurnsTheLoop) {
  device.commandOpen = true;
  host.Messages().Send(WM_DEVICE_STATE_READY, 0, 0);
  std::vector<bool> underWay;
  host.whileSettingCursor = [&] { underWay.push_back(dlg.flows().KeyboardWorkUnderWay()); };
  Click(kSave);
  FileStatus file;
  (void)dlg.flows().ChangeForClient([](DeviceStateBlock& b) { b.speed = 2; }, nullptr,
                                    KeymapTiming::AtOnce, file);
  dialogs.answers = {MessageBoxResult::Ok};
  Click(kDefault);
  EXPECT_EQ(underWay, std::vector<bool>(6, true));
  EXPECT_FALSE(dlg.flows().KeyboardWorkUnderWay());
}

TEST_F(ContentFlowTest, DefaultAsksFirst) {
  Edit();
  Click(kDefault);  // unanswered box: Cancel
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, u"Confirm to return Factory Setting?");
  EXPECT_EQ(dialogs.shown[0].caption, u"Factory Setting");
  EXPECT_EQ(dialogs.shown[0].buttons, MessageBoxButtons::OkCancel);
  EXPECT_TRUE(device.calls.empty());
  EXPECT_FALSE(state().lightingCollapsed);
}

TEST_F(ContentFlowTest, DefaultRestoresReadsBackAndStoresTheFactoryState) {
  Edit();
  state().colorEditView = true;
  state().keyChanged[5] = true;
  device.factoryBlock = config->savedBlock;  // the factory state the window started from
  device.factoryBlock->brightness = 50;
  std::array<uint8_t, kKeyEnableSize> enable{};
  enable.fill(0xFF);
  enable[2] = 0x7F;
  device.keyEnableRead = enable;
  dialogs.answers.push_back(MessageBoxResult::Ok);

  Click(kDefault);
  EXPECT_EQ(device.calls, (std::vector<std::string>{"RestoreFactorySettings", "ReadKeyEnable"}));
  EXPECT_FALSE(state().colorEditView);
  EXPECT_TRUE(state().lightingCollapsed && state().gameModeCollapsed &&
              state().responseTimeCollapsed && state().reportRateCollapsed);
  EXPECT_EQ(probe.brightnessSlider().GetPos(), 50);
  EXPECT_FALSE(state().keyChanged[5]);
  EXPECT_EQ(block().keyEnable[2], 0x7F);
  EXPECT_EQ(config->store.records[5].kind, KindSingle);
  EXPECT_EQ(config->store.records[0].keyCode, KeyTable[0].defaultKeyCode);
  EXPECT_EQ(KeymapBytes(), Serialized(KeymapSource::Live));
  EXPECT_EQ(Serialized(KeymapSource::Saved), Serialized(KeymapSource::Live));
  EXPECT_EQ(host.cursors.back(), CursorShape::Arrow);
}

// The reset went through but the key switches could not be read: the window shows every key on,
// as after a reset, and says that it could not read them.
TEST_F(ContentFlowTest, DefaultWhoseKeySwitchesCannotBeReadSaysSo) {
  device.keyEnableReadWorks = false;
  dialogs.answers.push_back(MessageBoxResult::Ok);
  Click(kDefault);
  EXPECT_EQ(device.calls, (std::vector<std::string>{"RestoreFactorySettings", "ReadKeyEnable"}));
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[1].caption, u"Factory Setting");
  EXPECT_NE(dialogs.shown[1].text.find(u"did not tell which keys are switched on"),
            std::u16string::npos);
  for (uint8_t bits : block().keyEnable) EXPECT_EQ(bits, 0xFF);
}

TEST_F(ContentFlowTest, DefaultThatTheKeyboardDidNotConfirmKeepsTheSavedState) {
  Click(kSave);
  Edit();
  const std::vector<uint8_t> before = KeymapBytes();
  device.restoreConfirmed = false;
  dialogs.answers.push_back(MessageBoxResult::Ok);
  Click(kDefault);
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[1].caption, u"Factory Setting");
  EXPECT_EQ(config->store.records[5].kind, KindMacro);
  EXPECT_EQ(config->savedBlock.effect, 1);
  EXPECT_EQ(KeymapBytes(), before);
  EXPECT_EQ(host.cursors.back(), CursorShape::Arrow);
}

TEST_F(ContentFlowTest, MacroManagerOkPacksSlotsAndWritesBothFiles) {
  std::filesystem::remove(folder.path() / kMacroFileName);
  Click(kMacro);  // cancelled
  EXPECT_EQ(dialogPorts.macroRuns, 1);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / kMacroFileName));

  dialogPorts.macroOk = true;
  dialogPorts.onMacroManager = [this] {
    library->records[0].SetName(u"Combo");
    library->records[0].SetLoopCount(0x0102);
    library->records[0].deviceEvents[0] = 0x04;
  };
  Click(kMacro);
  EXPECT_EQ(block().macroSlots[0][0], 0x01);  // loop count, high byte first
  EXPECT_EQ(block().macroSlots[0][1], 0x02);
  EXPECT_EQ(block().macroSlots[0][2], 0x04);
  EXPECT_EQ(KeymapBytes(), Serialized(KeymapSource::Live));
  EXPECT_EQ(ReadAll(folder.path() / kMacroFileName).size(), sizeof(MacroLibrary));
  EXPECT_TRUE(device.calls.empty());  // nothing reaches the keyboard before Save
}

TEST_F(ContentFlowTest, KeysFollowTheirMacrosWhenTheManagerMovedOrDeletedThem) {
  // Keys 10, 11 and 12 play slots 0, 1 and 2; the manager deleted macro 1, so macro 2 is now 1.
  for (uint8_t slot = 0; slot < 3; ++slot) {
    const std::size_t k = 10 + slot;
    config->store.records[k].kind = KindMacro;
    config->store.records[k].data[0] = 4;
    config->store.records[k].data[1] = 1;
    config->store.records[k].data[2] = slot;
    block().keyMap[MapEntryIndex(KeyTable[k].position)] = {4, 1, slot, 0};
  }
  dialogPorts.macroOk = true;
  dialogPorts.macroMoves[0] = {true, 0};
  dialogPorts.macroMoves[1] = {true, std::nullopt};
  dialogPorts.macroMoves[2] = {true, 1};
  Click(kMacro);
  EXPECT_EQ(block().keyMap[MapEntryIndex(KeyTable[10].position)], (KeyMapEntry{4, 1, 0, 0}));
  EXPECT_EQ(block().keyMap[MapEntryIndex(KeyTable[11].position)], KeyTable[11].defaultEntry);
  EXPECT_EQ(config->store.records[11].kind, KindSingle);
  EXPECT_EQ(block().keyMap[MapEntryIndex(KeyTable[12].position)], (KeyMapEntry{4, 1, 1, 0}));
  EXPECT_EQ(config->store.records[12].data[2], 1);
  EXPECT_EQ(KeymapBytes(), Serialized(KeymapSource::Live));
}

// A MacroDefine.bin that exists but cannot be read (here a folder in its place).
class UnreadableMacroFileTest : public ContentTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(folder.path() / kMacroFileName);
    Start();
  }
};

TEST_F(UnreadableMacroFileTest, IsReportedAndNeverReplacedByAnEmptyLibrary) {
  dialogPorts.macroOk = true;
  host.Click(kMacro.x, kMacro.y);
  EXPECT_EQ(dialogPorts.macroRuns, 0);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_NE(dialogs.shown[0].text.find(u"MacroDefine.bin cannot be read"), std::u16string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / kMacroFileName));

  // Once it can be read again, its macros are the ones edited.
  std::filesystem::remove(folder.path() / kMacroFileName);
  MacroLibrary stored{};
  stored.records[0].SetName(u"Kept");
  ASSERT_TRUE(SaveMacroFile(stored, folder.path()).ok());
  host.Click(kMacro.x, kMacro.y);
  EXPECT_EQ(dialogPorts.macroRuns, 1);
  EXPECT_EQ(library->records[0].Name(), u"Kept");
}

TEST_F(ContentFlowTest, ProfileRunsTheManagerThenRefreshesWithoutReadingTheKeyboard) {
  Click(kProfile);
  ASSERT_EQ(dialogPorts.profileRects.size(), 1u);
  EXPECT_EQ(dialogPorts.profileRects[0], host.ScreenRect());
  EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(50)});
  // Neither the lighting nor the report rate is read: a loaded profile's stay for Save to send.
  EXPECT_EQ(device.calls, std::vector<std::string>{"TakeDeviceState"});
}

}  // namespace
}  // namespace tarsel::testing
