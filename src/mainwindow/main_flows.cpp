#include "mainwindow/main_flows.h"

#include <filesystem>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "config/key_table.h"
#include "config/keymap_file.h"
#include "device/device_regions.h"
#include "keyassign/assignment_compiler.h"
#include "macro/macro_assignments.h"
#include "mainwindow/keyboard_view.h"
#include "platform/messages.h"
#include "profiles/profile_shelf.h"
#include "skin/file_status_text.h"

namespace tarsel {

namespace {

// While the window talks to the keyboard: the wait cursor shows, and the work counts as under
// way. Showing the cursor runs the event loop for a moment, where a client's request may be
// waiting; it sees the work under way and waits its turn instead of running inside this flow.
class KeyboardWork {
 public:
  KeyboardWork(WindowHost& host, int& depth) : host_(host), depth_(depth) {
    ++depth_;
    host_.SetCursor(CursorShape::Wait);
  }
  ~KeyboardWork() {
    host_.SetCursor(CursorShape::Arrow);
    --depth_;
  }
  KeyboardWork(const KeyboardWork&) = delete;
  KeyboardWork& operator=(const KeyboardWork&) = delete;

 private:
  WindowHost& host_;
  int& depth_;
};

// While one lives, the window counts as busy: no profile switch starts.
class BusyScope {
 public:
  explicit BusyScope(FlowView& view) : view_(view) { view_.EnterBusy(); }
  ~BusyScope() { view_.LeaveBusy(); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  FlowView& view_;
};

constexpr std::chrono::milliseconds kProfileSettle{50};

}  // namespace

MainFlows::MainFlows(Parts parts, Pause pause)
    : view_(parts.view),
      state_(parts.state),
      config_(parts.config),
      library_(parts.library),
      device_(parts.device),
      dialogs_(parts.dialogs),
      windowDialogs_(parts.windowDialogs),
      keymap_(parts.keymap),
      programFolder_(parts.programFolder),
      pause_(std::move(pause)) {
  if (!pause_) pause_ = [](std::chrono::milliseconds delay) { std::this_thread::sleep_for(delay); };
}

void MainFlows::Tell(std::u16string_view text, std::u16string_view caption,
                     MessageBoxButtons buttons) {
  dialogs_.ShowMessageBox(&view_.Host(), text, caption, buttons);
}

void MainFlows::LoadMacroLibrary() {
  const MacroLoadResult loaded = LoadMacroFile(library_, programFolder_);
  std::error_code ignored;
  macroFileUnreadable_ = loaded.outcome == MacroLoadOutcome::NotLoaded &&
                         std::filesystem::exists(MacroFilePath(programFolder_), ignored);
}

void MainFlows::TakeRead(bool fresh) {
  const uint8_t effectShown = config_.block.effect;
  device_.TakeDeviceState();
  if (fresh) keyboardRead_ = true;
  // After the profile manager the block may hold a loaded profile, whose report rate Save is to
  // send: only a fresh read takes the keyboard's. A value the user changed and the keyboard does
  // not hold yet (a Save it did not confirm, before a replug) stays the user's, as the re-read
  // of the rest keeps it.
  const auto freshRead = [&](RegionKind kind) {
    return fresh && !RegionDiffers(config_.block, config_.savedBlock, {kind});
  };
  // A read that fails keeps the value the whole read brought; the connection shown tells of a
  // keyboard that stopped answering.
  if (freshRead(RegionKind::ReportRate)) (void)device_.ReadReportRate(config_.block);
  view_.SetSlidersFromBlock();
  RecomputeKeyChanged(config_, state_.keyChanged);
  if (freshRead(RegionKind::Lighting)) (void)device_.ReadLighting(config_.block);
  view_.FollowEffect(effectShown);
  view_.SetSlidersFromBlock();
  keymap_.Save(KeymapSource::Live);
}

void MainFlows::Save() {
  const BusyScope busy(view_);
  view_.ForgetFocusProfile();
  WriteResult result;
  {
    KeyboardWork work(view_.Host(), keyboardWork_);
    // The write takes the block's saved copy itself, region by region as the keyboard confirms
    // them; what it did not confirm keeps its old saved copy, so that the next Save sends it
    // again. The store never goes to the keyboard: its saved copy follows a complete write.
    result = device_.WriteChanges();
    if (result.unconfirmed.empty()) config_.TakeSavedActionsCopy();
    keymap_.Save(KeymapSource::Live);
  }
  // A keyboard that left the write unanswered is told as hung until it answers again.
  view_.ShowConnection();
  const Language language = view_.language();
  if (result.status == WriteStatus::NoKeyboard) {
    Tell(Pick(language,
              u"No keyboard is connected. The new settings are kept here and will be sent with "
              u"the next Save once the keyboard is connected.",
              u"未连接键盘。新的设置已保留，连接键盘后下次保存时将发送。"),
         Pick(language, u"Save", u"保存"));
  } else if (result.status == WriteStatus::Disconnected) {
    Tell(Pick(language,
              u"The keyboard was disconnected during the Save. The new settings are kept here "
              u"and will be sent with the next Save once the keyboard is connected again.",
              u"保存时键盘已断开连接。新的设置已保留，重新连接键盘后下次保存时将发送。"),
         Pick(language, u"Save", u"保存"));
  } else if (result.status == WriteStatus::NotConfirmed) {
    Tell(Pick(language,
              u"The keyboard did not confirm the new settings. They are kept here and will be "
              u"sent again with the next Save.",
              u"键盘没有确认新的设置。设置已保留，下次保存时将再次发送。"),
         Pick(language, u"Save", u"保存"));
  }
}

WriteResult MainFlows::ChangeForClient(const std::function<void(DeviceStateBlock&)>& edit,
                                       const ActionStore* store, KeymapTiming timing,
                                       FileStatus& fileStatus) {
  fileStatus = {};
  if (!KeyboardRead()) {
    WriteResult none;
    none.status = WriteStatus::NoKeyboard;
    return none;
  }
  const BusyScope busy(view_);
  // From the first change of the block to the window showing the result: this change is whole
  // before another client's may start.
  KeyboardWork work(view_.Host(), keyboardWork_);
  const uint8_t effectShown = config_.block.effect;
  const auto live = std::make_unique<DeviceStateBlock>(config_.block);
  const auto savedBefore = std::make_unique<DeviceStateBlock>(config_.savedBlock);
  // Only the client's change goes out: the block holds what the keyboard holds plus the edit
  // while the write runs, never the user's unsaved edits.
  config_.block = config_.savedBlock;
  edit(config_.block);
  const WriteResult result = device_.WriteChanges();
  // What was not confirmed is not on the keyboard; the window shows what is, with the user's
  // own edits on top.
  config_.block = *live;
  KeepUnsavedEdits(*savedBefore, config_.savedBlock, config_.block);
  // An applied file's key assignments are taken once the keyboard holds its configuration, as
  // tarselctl on its own does: after a write not confirmed, the keys' host actions stay.
  const bool held =
      result.status == WriteStatus::Confirmed || result.status == WriteStatus::NothingToSend;
  if (store && held) {
    config_.store = *store;
    config_.savedStore = *store;
  }
  RecomputeKeyChanged(config_, state_.keyChanged);
  view_.FollowEffect(effectShown);
  view_.SetSlidersFromBlock();
  if (timing == KeymapTiming::AtOnce) {
    fileStatus = keymap_.Write(KeymapSource::Live);
  } else {
    // The whole file for every frame of an RGB program would be megabytes a second; the window
    // has the frame, the file follows once the frames rest (the timer restarts with each).
    keymap_.SaveLater();
    view_.Host().StartTimer(kKeymapRestTimerId, kKeymapRestMs);
  }
  view_.ShowConnection();
  view_.Host().Repaint();
  return result;
}

void MainFlows::Cancel() {
  view_.HideWindow();
  config_.RestoreSavedCopy();
  RecomputeKeyChanged(config_, state_.keyChanged);
  state_.colorEditView = config_.block.effect >= 51;
  // The sliders copy their positions into the block on every paint; left where the user moved
  // them, the next paint would put the cancelled speed, brightness and report rate back.
  view_.SetSlidersFromBlock();
  keymap_.Save(KeymapSource::Live);
}

void MainFlows::RestoreFactorySettings() {
  const Language language = view_.language();
  const MessageBoxResult answer = dialogs_.ShowMessageBox(
      &view_.Host(),
      Pick(language, u"Confirm to return Factory Setting?", u"确认恢复至出厂设置吗？"),
      Pick(language, u"Factory Setting", u"出厂设置"), MessageBoxButtons::OkCancel);
  if (answer != MessageBoxResult::Ok) return;
  const BusyScope busy(view_);
  view_.ForgetFocusProfile();

  bool restored = false;
  ReadResult keyEnable;
  {
    KeyboardWork work(view_.Host(), keyboardWork_);
    state_.colorEditView = false;
    state_.lightingCollapsed = state_.gameModeCollapsed = true;
    state_.responseTimeCollapsed = state_.reportRateCollapsed = true;
    state_.Relayout();

    restored = device_.RestoreFactorySettings().ok();
    view_.ShowConnection();
    view_.SetSlidersFromBlock();
    if (restored) {
      state_.keyChanged.fill(false);
      config_.block.keyEnable.fill(0xFF);
      keyEnable = device_.ReadKeyEnable(config_.block);
      config_.store = ActionStore{};
      ResetKeyCodes(config_.store);
      // The saved copy follows only a keymap.bin that really holds the factory state.
      if (keymap_.Write(KeymapSource::Live).ok()) {
        config_.TakeSavedBlockCopy();
        config_.TakeSavedActionsCopy();
      }
    }
  }
  if (!restored) {
    // The keyboard may or may not have been reset; what is shown and stored stays as it was
    // rather than claiming factory settings the keyboard never confirmed.
    Tell(Pick(language,
              u"The keyboard did not confirm the factory setting. The settings shown were kept; "
              u"reconnect the keyboard to read its settings again.",
              u"键盘没有确认恢复出厂设置。当前显示的设置已保留；请重新连接键盘以再次读取其设置。"),
         Pick(language, u"Factory Setting", u"出厂设置"));
  } else if (!keyEnable.ok()) {
    // Every key counts as switched on, as after a reset; the user learns it was not read.
    Tell(Pick(language,
              u"The keyboard was reset to its factory setting, but it did not tell which keys "
              u"are switched on; all are shown as on. Reconnect the keyboard to read its "
              u"settings again.",
              u"键盘已恢复出厂设置，但没有报告哪些按键已启用；现全部显示为启用。请重新连接键盘以"
              u"再次读取其设置。"),
         Pick(language, u"Factory Setting", u"出厂设置"));
  }
}

bool MainFlows::MacroLibraryReadable() {
  if (!macroFileUnreadable_) return true;
  MacroLibrary again{};
  const MacroLoadResult loaded = LoadMacroFile(again, programFolder_);
  if (loaded.outcome == MacroLoadOutcome::Loaded) {
    library_ = again;
    macroFileUnreadable_ = false;
    return true;
  }
  const Language language = view_.language();
  const std::u16string why = FileStatusText(loaded.status, language);
  std::u16string text(
      Pick(language, u"MacroDefine.bin cannot be read (", u"无法读取 MacroDefine.bin（"));
  text += why;
  text += Pick(language,
               u"). The macros cannot be edited until it can be read; the file is left as it is.",
               u"）。在能读取该文件之前无法编辑宏；该文件保持不变。");
  Tell(text, Pick(language, u"Macro Manager", u"宏管理器"));
  return false;
}

void MainFlows::ManageMacros() {
  if (!MacroLibraryReadable()) return;
  const BusyScope busy(view_);
  const std::optional<MacroSlotMoves> moves =
      windowDialogs_.macroManager.Run(view_.Owner(), library_);
  if (!moves) return;
  // Keys assigned to macros that moved play the same macros from their new slots; keys of a
  // deleted macro get their own function back.
  if (FollowMacroMoves(*moves, config_.block, config_.store)) {
    RecomputeKeyChanged(config_, state_.keyChanged);
  }
  PackMacroSlots(library_, config_.block);
  keymap_.Save(KeymapSource::Live);
  const FileStatus saved = SaveMacroFile(library_, programFolder_);
  if (!saved.ok()) {
    // The library stays in memory; the next OK writes it again.
    const Language language = view_.language();
    const std::u16string why = FileStatusText(saved, language);
    std::u16string text(
        Pick(language, u"MacroDefine.bin could not be saved (", u"无法保存 MacroDefine.bin（"));
    text += why;
    text += Pick(language, u"). The macros are kept while the program runs.",
                 u"）。宏在程序运行期间保留。");
    Tell(text, Pick(language, u"Macro Manager", u"宏管理器"));
  }
  view_.Host().Repaint();
}

void MainFlows::ManageProfiles() {
  const BusyScope busy(view_);
  view_.ForgetFocusProfile();
  windowDialogs_.profileManager.Run(view_.Owner(), config_);
  pause_(kProfileSettle);
  // A refresh without the lighting re-read and the firmware check.
  view_.Host().Messages().Send(WM_DEVICE_STATE_READY, 0, 1);
}

void MainFlows::AssignKey(uint8_t k) {
  const uint8_t keyCode = KeyTable[k].defaultKeyCode;
  KeyAssignmentRequest request{k, keyCode, view_.keyLabels().UsageOf(keyCode)};
  // The dialog works on the records as stored.
  keymap_.ReloadAssignments();
  request.record = config_.store.records[k];
  const uint8_t bit = KeyTable[k].enableBit;
  request.keyEnabled = ((config_.block.keyEnable[bit / 8] >> (bit % 8)) & 1) != 0;
  const BusyScope busy(view_);
  std::optional<PendingAssignment> pending =
      windowDialogs_.keyAssignment.Run(view_.Owner(), request, library_);
  if (!pending) return;

  const std::optional<CompiledAssignment> compiled =
      CompileAssignment(k, *pending, {config_, library_, view_.keyLabels(), view_.language()});
  if (!compiled) return;
  ApplyAssignment(*compiled, config_, library_);
  state_.keyChanged[k] = compiled->changed;
  keymap_.Save(KeymapSource::Live);
}

SwitchOutcome MainFlows::ApplyFocusProfile(const std::u16string& profile) {
  ProfileShelf shelf(ProfileFolderOf(programFolder_));
  shelf.Rescan();
  const std::optional<std::size_t> row = shelf.Find(profile);
  std::vector<uint8_t> bytes;
  // An empty profile would leave every key dead; one that cannot be read or holds settings no
  // keyboard has is no configuration. None of them reaches the keyboard.
  if (!row || !ReadProfileBytes(shelf.Rows()[*row].path, bytes).ok()) {
    return SwitchOutcome::Unusable;
  }
  if (!device_.CommandInterfacePresent()) return SwitchOutcome::NoKeyboard;
  // As the profile manager's Load: the block, and the key assignments when the file holds them.
  const uint8_t effectShown = config_.block.effect;
  ParseKeymapBytes(bytes, config_.block, config_.store, false);
  ResetKeyCodes(config_.store);
  WriteResult result;
  {
    const BusyScope busy(view_);
    // Only the regions that differ from what the keyboard holds go out, each confirmed.
    result = device_.WriteChanges();
    if (result.unconfirmed.empty()) config_.TakeSavedActionsCopy();
    keymap_.Save(KeymapSource::Live);
  }
  // The window shows what the keyboard now holds.
  RecomputeKeyChanged(config_, state_.keyChanged);
  view_.FollowEffect(effectShown);
  view_.SetSlidersFromBlock();
  view_.ShowConnection();
  view_.Host().Repaint();
  switch (result.status) {
    case WriteStatus::NoKeyboard:
    case WriteStatus::Disconnected:  // made again when the keyboard is back
      return SwitchOutcome::NoKeyboard;
    case WriteStatus::NotConfirmed:
      return SwitchOutcome::NotConfirmed;
    case WriteStatus::Confirmed:
    case WriteStatus::NothingToSend:
      break;
  }
  return SwitchOutcome::Applied;
}

}  // namespace tarsel
