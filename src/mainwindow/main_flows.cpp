// The flows behind the Save, Cancel and Default buttons, the macro and profile dialogs, and a
// click on a key in the key-assignment view.
#include <filesystem>

#include "config/key_table.h"
#include "config/keymap_file.h"
#include "config/utf_text.h"
#include "keyassign/assignment_compiler.h"
#include "macro/macro_assignments.h"
#include "mainwindow/keyboard_view.h"
#include "mainwindow/main_window.h"
#include "platform/messages.h"

namespace tarsel {

namespace {

// Shows the wait cursor while the window talks to the keyboard.
class WaitCursor {
 public:
  explicit WaitCursor(WindowHost& host) : host_(host) { host_.SetCursor(CursorShape::Wait); }
  ~WaitCursor() { host_.SetCursor(CursorShape::Arrow); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  WindowHost& host_;
};

constexpr std::chrono::milliseconds kProfileSettle{50};

}  // namespace

void CVelkanDlg::SaveFlow() {
  const BusyScope busy(*this);
  // What the keyboard holds is the user's now, whatever profile a focus switch wrote before.
  if (switcher_) switcher_->ForgetApplied();
  WriteResult result;
  {
    WaitCursor wait(*host_);
    // The write takes the block's saved copy itself, region by region as the keyboard confirms
    // them; what it did not confirm keeps its old saved copy, so that the next Save sends it
    // again. The store never goes to the keyboard: its saved copy follows a complete write.
    result = services_.device.WriteChanges();
    if (result.unconfirmed.empty()) config_.TakeSavedActionsCopy();
    keymap_.Save(KeymapSource::Live);
  }
  // A keyboard that left the write unanswered is told as hung until it answers again.
  ShowConnection();
  const Language l = language_;
  if (result.status == WriteStatus::NoKeyboard) {
    busyDialogs_.ShowMessageBox(
        host_,
        Pick(l,
             u"No keyboard is connected. The new settings are kept here and will be sent with "
             u"the next Save once the keyboard is connected.",
             u"未连接键盘。新的设置已保留，连接键盘后下次保存时将发送。"),
        Pick(l, u"Save", u"保存"), MessageBoxButtons::Ok);
  } else if (result.status == WriteStatus::NotConfirmed) {
    busyDialogs_.ShowMessageBox(
        host_,
        Pick(l,
             u"The keyboard did not confirm the new settings. They are kept here and will be "
             u"sent again with the next Save.",
             u"键盘没有确认新的设置。设置已保留，下次保存时将再次发送。"),
        Pick(l, u"Save", u"保存"), MessageBoxButtons::Ok);
  }
}

void CVelkanDlg::CancelFlow() {
  Configuration& config = config_;
  MainWindowState& s = state_;
  HideWindow();
  config.RestoreSavedCopy();
  RecomputeKeyChanged(config, s.keyChanged);
  s.colorEditView = config.block.effect >= 51;
  // The sliders copy their positions into the block on every paint; left where the user moved
  // them, the next paint would put the cancelled speed, brightness and report rate back.
  SetSlidersFromBlock();
  keymap_.Save(KeymapSource::Live);
}

void CVelkanDlg::FactorySettingFlow() {
  const Language l = language_;
  Dialogs& dialogs = busyDialogs_;
  const MessageBoxResult answer = dialogs.ShowMessageBox(
      host_, Pick(l, u"Confirm to return Factory Setting?", u"确认恢复至出厂设置吗？"),
      Pick(l, u"Factory Setting", u"出厂设置"), MessageBoxButtons::OkCancel);
  if (answer != MessageBoxResult::Ok) return;
  const BusyScope busy(*this);
  if (switcher_) switcher_->ForgetApplied();

  Configuration& config = config_;
  MainWindowState& s = state_;
  KeyboardSession& device = services_.device;
  bool restored = false;
  {
    WaitCursor wait(*host_);
    s.colorEditView = false;
    s.lightingCollapsed = s.gameModeCollapsed = true;
    s.responseTimeCollapsed = s.reportRateCollapsed = true;
    s.Relayout();

    restored = device.RestoreFactorySettings();
    ShowConnection();
    SetSlidersFromBlock();
    if (restored) {
      s.keyChanged.fill(false);
      config.block.keyEnable.fill(0xFF);
      device.ReadKeyEnable(config.block);
      config.store = ActionStore{};
      ResetKeyCodes(config.store);
      // The saved copy follows only a keymap.bin that really holds the factory state.
      if (keymap_.Write(KeymapSource::Live).ok()) {
        config.TakeSavedBlockCopy();
        config.TakeSavedActionsCopy();
      }
    }
  }
  if (!restored) {
    // The keyboard may or may not have been reset; what is shown and stored stays as it was
    // rather than claiming factory settings the keyboard never confirmed.
    dialogs.ShowMessageBox(
        host_,
        Pick(l,
             u"The keyboard did not confirm the factory setting. The settings shown were kept; "
             u"reconnect the keyboard to read its settings again.",
             u"键盘没有确认恢复出厂设置。当前显示的设置已保留；请重新连接键盘以再次读取其设置。"),
        Pick(l, u"Factory Setting", u"出厂设置"), MessageBoxButtons::Ok);
  }
}

bool CVelkanDlg::MacroLibraryReadable() {
  if (!macroFileUnreadable_) return true;
  MacroLibrary again{};
  const MacroLoadResult loaded = LoadMacroFile(again, programFolder());
  if (loaded.outcome == MacroLoadOutcome::Loaded) {
    library_ = again;
    macroFileUnreadable_ = false;
    return true;
  }
  const std::u16string why = Utf8ToUtf16(DescribeFileStatus(loaded.status)).value_or(u"?");
  std::u16string text(
      Pick(language_, u"MacroDefine.bin cannot be read (", u"无法读取 MacroDefine.bin（"));
  text += why;
  text += Pick(language_,
               u"). The macros cannot be edited until it can be read; the file is left as it is.",
               u"）。在能读取该文件之前无法编辑宏；该文件保持不变。");
  busyDialogs_.ShowMessageBox(host_, text, Pick(language_, u"Macro Manager", u"宏管理器"),
                              MessageBoxButtons::Ok);
  return false;
}

void CVelkanDlg::MacroManagerFlow() {
  if (!MacroLibraryReadable()) return;
  const BusyScope busy(*this);
  const std::optional<MacroSlotMoves> moves = dialogs_.macroManager.Run(Owner(), library_);
  if (!moves) return;
  // Keys assigned to macros that moved play the same macros from their new slots; keys of a
  // deleted macro get their own function back.
  if (FollowMacroMoves(*moves, config_.block, config_.store)) {
    RecomputeKeyChanged(config_, state_.keyChanged);
  }
  PackMacroSlots(library_, config_.block);
  keymap_.Save(KeymapSource::Live);
  const FileStatus saved = SaveMacroFile(library_, programFolder());
  if (!saved.ok()) {
    // The library stays in memory; the next OK writes it again.
    const std::u16string why = Utf8ToUtf16(DescribeFileStatus(saved)).value_or(u"?");
    std::u16string text(
        Pick(language_, u"MacroDefine.bin could not be saved (", u"无法保存 MacroDefine.bin（"));
    text += why;
    text += Pick(language_, u"). The macros are kept while the program runs.",
                 u"）。宏在程序运行期间保留。");
    busyDialogs_.ShowMessageBox(host_, text, Pick(language_, u"Macro Manager", u"宏管理器"),
                                MessageBoxButtons::Ok);
  }
  host_->Repaint();
}

void CVelkanDlg::ProfileFlow() {
  const BusyScope busy(*this);
  if (switcher_) switcher_->ForgetApplied();
  dialogs_.profileManager.Run(Owner(), config_);
  pause_(kProfileSettle);
  // A refresh without the lighting re-read and the firmware check.
  host_->Messages().Send(WM_DEVICE_STATE_READY, 0, 1);
}

void CVelkanDlg::AssignKey(uint8_t k) {
  Configuration& config = config_;
  const uint8_t keyCode = KeyTable[k].defaultKeyCode;
  KeyAssignmentRequest request{k, keyCode, keyLabels().UsageOf(keyCode)};
  // The dialog works on the records as stored. Without a keymap.bin there is nothing to reload:
  // the live records are kept rather than emptied.
  keymap_.ReloadAssignments();
  request.record = config.store.records[k];
  const uint8_t bit = KeyTable[k].enableBit;
  request.keyEnabled = ((config.block.keyEnable[bit / 8] >> (bit % 8)) & 1) != 0;
  const BusyScope busy(*this);
  std::optional<PendingAssignment> pending = dialogs_.keyAssignment.Run(Owner(), request, library_);
  if (!pending) return;

  const std::optional<CompiledAssignment> compiled =
      CompileAssignment(k, *pending, {config, library_, keyLabels(), language_});
  if (!compiled) return;
  ApplyAssignment(*compiled, config, library_);
  state_.keyChanged[k] = compiled->changed;
  keymap_.Save(KeymapSource::Live);
}

}  // namespace tarsel
