/*
 * Hosts the MacroEditor in a skinned modal window. Run opens the editor on the master library and
 * creates the two list boxes, the loop field and the name timer. Close tears them down and copies
 * the working library back only for OK. Mouse and key input goes to the lists first and then to
 * the picture buttons. Captured keys arrive as WM_HOOK_KEY, and the editor's outcomes become list
 * refreshes and message boxes. The Sync methods copy editor state into the controls, while names
 * flow the other way through CopyNamesFromList on every timer tick and before each command that
 * depends on them.
 */
#include "macro_dialog/macro_record_dlg.h"

#include <array>
#include <charconv>

#include "macro_dialog/macro_manager_texts.h"
#include "platform/messages.h"

namespace tarsel {

using namespace macro_texts;

namespace {

constexpr std::string_view kBackground = "MacroManagement.png";
constexpr Rgb kWhite{255, 255, 255};
constexpr int kLoopFieldId = 1002;
constexpr Rgb kCyan{0, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
// Rectangles are inclusive, so the right and bottom edges are left + width - 1 and top + height -
// 1.
constexpr Rect kLoopFieldRect{296, 331, 296 + 84 - 1, 331 + 18 - 1};
constexpr Rect kMacroListRect{20, 80, 20 + 113 - 1, 80 + 275 - 1};
constexpr Rect kEventListRect{150, 80, 150 + 113 - 1, 80 + 275 - 1};

// The picture pair for one button, drawn at its rect's top-left corner.
struct ButtonPictures {
  Rect rect;
  std::string_view normal;
  std::string_view active;  // pointer over, or ticked for the two boxes
};

// Indexed by the button constants. ButtonAt returns positions in this array, and Click switches on
// them. The two Pane entries are the tick boxes, whose active picture shows the tick.
constexpr std::array<ButtonPictures, kMacroButtonCount> kButtons = {{
    {{290, 100, 379, 124}, "Record-normal.png", "Record-over.png"},
    {{368, 168, 382, 182}, "Pane.png", "PaneMakingTick.png"},
    {{296, 315, 310, 329}, "Pane.png", "PaneMakingTick.png"},
    {{20, 368, 77, 392}, "button-new-normal.png", "button-new-over.png"},
    {{80, 368, 137, 392}, "button-new-normal.png", "button-new-over.png"},
    {{280, 400, 337, 424}, "button-new-normal.png", "button-new-over.png"},
    {{340, 400, 397, 424}, "button-new-normal.png", "button-new-over.png"},
}};

// Only these buttons change picture under the pointer. The tick boxes' state means ticked and is
// left alone by hovering.
constexpr std::array<int, 5> kHoverButtons = {kButtonRecord, kButtonNew, kButtonDelete, kButtonOk,
                                              kButtonCancel};

bool IsHoverButton(int index) {
  for (int b : kHoverButtons) {
    if (b == index) return true;
  }
  return false;
}

}  // namespace

// Without a host window there is nowhere for key messages to go, so capture reports itself
// unavailable.
bool CMacroRecordDlg::HookCapture::Install() {
  if (!dlg_.host_) return false;
  return dlg_.services_.hook.installhook(dlg_.host_->Messages(), 1);
}

void CMacroRecordDlg::HookCapture::Remove() {
  dlg_.services_.hook.removehook();
}

CMacroRecordDlg::CMacroRecordDlg(const MacroManagerServices& services)
    : services_(services), editor_(services.labels, capture_, services.clock) {}

CMacroRecordDlg::~CMacroRecordDlg() {
  // Stops any capture still running, even if the window is already gone.
  editor_.StopCapture();
}

std::optional<MacroSlotMoves> CMacroRecordDlg::Run(const DialogOwner& owner,
                                                   MacroLibrary& library) {
  Open(library,
       {&owner.window, SkinFolder(owner.resourceFolder, owner.language).string(), owner.language});
  // Open has created host_, and Close releases it again.
  const int result = host_->RunModal();
  return Close(library, result);
}

void CMacroRecordDlg::Open(const MacroLibrary& master, const Placement& placement) {
  languageFolder_ = placement.languageFolder;
  language_ = placement.language;
  host_ = services_.windows.CreateSkinnedWindow(*this, placement.owner);
  host_->SetTitle(T(kManagerTitle));
  editor_.Open(master);
  Initialise();
  host_->Show(ShowState::Normal);
}

std::optional<MacroSlotMoves> CMacroRecordDlg::Close(MacroLibrary& master, int result) {
  // The timer and the capture are stopped while host_ still exists.
  host_->StopTimer(kMacroNameTimer);
  editor_.StopCapture();
  // keyList_ points at one of the two lists, so it is cleared before they are destroyed.
  keyList_ = nullptr;
  macroList_.reset();
  eventList_.reset();
  loopEdit_.reset();
  host_.reset();
  if (result != kMacroManagerOk) return std::nullopt;
  // The whole working copy replaces the master, including records changed before any later
  // Cancel-like step.
  master = editor_.Working();
  return editor_.SlotMoves();
}

void CMacroRecordDlg::Initialise() {
  (void)host_->SizeToBackground();
  buttonState_.fill(0);
  hovered_ = -1;
  macroList_ = std::make_unique<CTransparentListBox>(
      *host_, *this,
      ListBoxOptions{kMacroListRect, ListEditMode::Rename, false, int(kMacroNameUnits - 1)});
  eventList_ = std::make_unique<CTransparentListBox>(
      *host_, *this, ListBoxOptions{kEventListRect, ListEditMode::MacroEvents, false, 0});
  for (CTransparentListBox* list : {macroList_.get(), eventList_.get()}) {
    list->SetListFont(16, u"Arial", kWhite, kCyan, true, kBlack, 2);
  }
  keyList_ = nullptr;
  SyncMacroList();
  SyncEventList();
  EditFieldOptions options;
  options.fieldId = kLoopFieldId;
  options.maxLength = int(kLoopTextDigits);
  options.digitsOnly = true;
  loopEdit_ = host_->CreateEditField(kLoopFieldRect, options, *this);
  // The field is filled only after it exists. SyncLoopField before this would set only the tick
  // states.
  SyncLoopField();
  host_->StartTimer(kMacroNameTimer, kMacroNameTimerMs);
}

SkinSource CMacroRecordDlg::Skin() const {
  return {languageFolder_ + "MacroManagement/", std::string(kBackground)};
}

void CMacroRecordDlg::SyncLoopField() {
  buttonState_[kBoxDelays] = editor_.DelaysOn();
  buttonState_[kBoxLoops] = editor_.LoopsOn();
  if (!loopEdit_) return;
  // The flag makes OnEditChanged ignore the change this SetText causes, so the editor is not fed
  // its own text back.
  syncingLoopField_ = true;
  if (loopEdit_->Text() != editor_.LoopText()) loopEdit_->SetText(editor_.LoopText());
  syncingLoopField_ = false;
  // The field can be typed in only while the loop option is on.
  loopEdit_->SetEnabled(editor_.LoopsOn());
}

void CMacroRecordDlg::SyncMacroList() {
  if (!macroList_) return;
  // The top row is kept across Clear so a rebuild does not scroll the list. The same holds for the
  // event list.
  const int top = macroList_->TopIndex();
  macroList_->Clear();
  for (const std::u16string& name : editor_.MacroRows()) macroList_->AddRow(name);
  macroList_->SetTopIndex(top);
  const auto selected = editor_.SelectedMacro();
  // -1 clears the list's selection when the editor has none.
  macroList_->SetSelected(selected ? int(*selected) : -1);
}

void CMacroRecordDlg::SyncEventList() {
  if (!eventList_) return;
  const int top = eventList_->TopIndex();
  eventList_->Clear();
  for (const EventRow& row : editor_.EventRows()) eventList_->AddRow(row.text);
  eventList_->SetTopIndex(top);
  const auto selected = editor_.SelectedEventRow();
  eventList_->SetSelected(selected ? int(*selected) : -1);
}

void CMacroRecordDlg::Refresh() {
  SyncMacroList();
  SyncEventList();
  SyncLoopField();
  if (host_) host_->Repaint();
}

void CMacroRecordDlg::OnPaint(Canvas& canvas) {
  canvas.DrawSkinText(T(kManagerTitle), 16, 9, kWhite, 18);
  canvas.DrawSkinText(T(kSelectMacroLabel), 39, 60, kWhite, 15);
  canvas.DrawSkinText(T(kSequenceLabel), 151, 60, kWhite, 15);
  canvas.DrawSkinText(T(kOptionsLabel), 311, 60, kWhite, 15);
  PaintButton(canvas, kButtonRecord);
  if (language_ == Language::Chinese) {
    // The first line stops short of the tick box beside it; the second runs under the box.
    canvas.DrawSkinText(u"记录按键", 290, 168, kWhite, 15);
    canvas.DrawSkinText(u"动作间的延迟", 290, 184, kWhite, 15);
  } else {
    canvas.DrawSkinText(u"Record Delay", 290, 153, kWhite, 15);
    canvas.DrawSkinText(u"between", 290, 168, kWhite, 15);
    canvas.DrawSkinText(u"keystrokes", 290, 183, kWhite, 15);
  }
  PaintButton(canvas, kBoxLoops);
  canvas.DrawSkinText(T(kLoopsLabel), 295, 300, kWhite, 15);
  // The bottom labels are drawn after their buttons, so the text lies on the button pictures.
  for (int b : {kButtonNew, kButtonDelete, kButtonOk, kButtonCancel}) PaintButton(canvas, b);
  PaintBottomLabels(canvas);
  PaintButton(canvas, kBoxDelays);
  // The lists are painted last, over everything else.
  if (macroList_) macroList_->Paint(canvas);
  if (eventList_) eventList_->Paint(canvas);
}

void CMacroRecordDlg::PaintButton(Canvas& canvas, int index) {
  const ButtonPictures& button = kButtons[std::size_t(index)];
  // buttonState_ chooses the active picture: hover for push buttons, a tick for the boxes.
  canvas.DrawSkinImage(buttonState_[std::size_t(index)] ? button.active : button.normal,
                       button.rect.left, button.rect.top);
  if (index != kButtonRecord) return;
  // The record button's text follows the editor's state, not the hover state.
  const bool on = editor_.RecordButtonOn();
  canvas.DrawSkinText(T(on ? kStopRecording : kStartRecording),
                      language_ == Language::Chinese ? 310 : 292, 103, kWhite, 15);
}

void CMacroRecordDlg::PaintBottomLabels(Canvas& canvas) {
  canvas.DrawSkinText(T(kNewLabel), 35, 372, kWhite, 15);
  canvas.DrawSkinText(T(kDeleteLabel), language_ == Language::Chinese ? 95 : 92, 372, kWhite, 15);
  canvas.DrawSkinText(T(kOkLabel), 300, 404, kWhite, 15);
  canvas.DrawSkinText(T(kCancelLabel), 352, 404, kWhite, 15);
}

int CMacroRecordDlg::ButtonAt(int x, int y) const {
  for (int i = 0; i < kMacroButtonCount; ++i) {
    if (kButtons[std::size_t(i)].rect.Contains(x, y)) return i;
  }
  return -1;
}

void CMacroRecordDlg::OnMouseMove(int x, int y, bool leftButtonDown) {
  // A list being dragged in (rows or its scroll bar) keeps the pointer.
  if (macroList_->OnMouseMove(x, y, leftButtonDown)) return;
  if (eventList_->OnMouseMove(x, y, leftButtonDown)) return;
  const int over = ButtonAt(x, y);
  if (over == hovered_) {
    // Dragging on the background moves the window.
    if (over == -1 && leftButtonDown && !macroList_->Contains(x, y) &&
        !eventList_->Contains(x, y)) {
      host_->StartSystemMove();
    }
    return;
  }
  hovered_ = over;
  // Moving onto a tick box records the hover but leaves every picture as it is.
  if (over != -1 && !IsHoverButton(over)) return;
  // Lights the button under the pointer and clears the rest. When over is -1, all are cleared.
  for (int b : kHoverButtons) buttonState_[std::size_t(b)] = b == over;
  host_->Repaint();
}

void CMacroRecordDlg::OnMouseDown(MouseButton button, int x, int y) {
  if (button == MouseButton::Right) {
    // A right click opens the menu only over the event list.
    if (eventList_->Contains(x, y)) ShowContextMenu(x, y);
    return;
  }
  for (CTransparentListBox* list : {macroList_.get(), eventList_.get()}) {
    if (list->OnMouseDown(x, y)) {
      // Keys are sent from then on to the list pressed last.
      keyList_ = list;
      return;
    }
  }
  // A press elsewhere takes the focus from an open in-place edit, which keeps what was typed.
  EndEdits(true);
}

void CMacroRecordDlg::OnMouseUp(MouseButton button, int x, int y) {
  if (button != MouseButton::Left) return;
  // A button acts on release, and only if no list took the release.
  if (macroList_->OnMouseUp(x, y) || eventList_->OnMouseUp(x, y)) return;
  const int index = ButtonAt(x, y);
  hovered_ = index;
  if (index != -1) Click(index);
}

void CMacroRecordDlg::OnMouseDoubleClick(MouseButton button, int x, int y) {
  if (button != MouseButton::Left) return;
  if (!macroList_->OnMouseDoubleClick(x, y)) (void)eventList_->OnMouseDoubleClick(x, y);
}

void CMacroRecordDlg::OnMouseWheel(int x, int y, int delta) {
  if (!macroList_->OnMouseWheel(x, y, delta)) (void)eventList_->OnMouseWheel(x, y, delta);
}

void CMacroRecordDlg::OnKeyDown(uint8_t keyCode) {
  // Enter and Escape do nothing here: the window closes only by its buttons.
  if (keyList_) keyList_->OnKeyDown(keyCode);
}

void CMacroRecordDlg::EndEdits(bool commit) {
  if (macroList_) macroList_->EndEdit(commit);
  if (eventList_) eventList_->EndEdit(commit);
}

// RenameMacro keeps the old name for an empty row, so an emptied name never reaches a record.
void CMacroRecordDlg::CopyNamesFromList() {
  for (int row = 0; row < macroList_->RowCount(); ++row) {
    (void)editor_.RenameMacro(std::size_t(row), macroList_->RowText(row));
  }
}

void CMacroRecordDlg::Click(int index) {
  switch (index) {
    case kButtonRecord:
      ToggleRecording();
      break;
    case kBoxDelays:
      editor_.ToggleDelays();
      Refresh();
      break;
    case kBoxLoops:
      editor_.ToggleLoops();
      Refresh();
      break;
    case kButtonNew:
      NewMacro();
      break;
    case kButtonDelete:
      DeleteMacro();
      break;
    case kButtonOk:
      Ok();
      break;
    case kButtonCancel:
      Cancel();
      break;
    default:
      break;
  }
}

void CMacroRecordDlg::ToggleRecording() {
  // An open in-place edit is committed first. Its start would otherwise stop recording through
  // WM_LIST_EDIT_BEGIN.
  EndEdits(true);
  switch (editor_.ToggleRecording()) {
    case RecordToggle::NoMacroSelected:
      services_.dialogs.ShowMessageBox(host_.get(), T(kSelectToRecord), T(kManagerTitle),
                                       MessageBoxButtons::Ok);
      return;
    case RecordToggle::CaptureUnavailable:
      TellCaptureUnavailable();
      return;
    case RecordToggle::Started:
    case RecordToggle::Stopped:
      break;
  }
  // Started and Stopped refresh the window. The other outcomes change nothing and only show a
  // message.
  Refresh();
}

void CMacroRecordDlg::TellCaptureUnavailable() {
  services_.dialogs.ShowMessageBox(host_.get(), T(kCaptureUnavailable), T(kManagerTitle),
                                   MessageBoxButtons::Ok);
}

void CMacroRecordDlg::TellMacroFull() {
  services_.dialogs.ShowMessageBox(host_.get(), T(kFullNoInsert), T(kManagerTitle),
                                   MessageBoxButtons::Ok);
}

void CMacroRecordDlg::NewMacro() {
  EndEdits(true);
  // The editor gets the names the list shows before it adds a row, so the new name is picked
  // against them.
  CopyNamesFromList();
  // A full library adds nothing, and no message is shown.
  if (!editor_.NewMacro()) return;
  Refresh();
}

void CMacroRecordDlg::DeleteMacro() {
  EndEdits(true);
  CopyNamesFromList();
  const std::u16string_view title = T(kManagerShortTitle);
  // The confirmation comes first, so a delete with no macro selected is reported only after OK.
  if (services_.dialogs.ShowMessageBox(host_.get(), T(kConfirmDelete), title,
                                       MessageBoxButtons::OkCancel) != MessageBoxResult::Ok) {
    return;
  }
  if (!editor_.DeleteSelectedMacro()) {
    services_.dialogs.ShowMessageBox(host_.get(), T(kSelectToDelete), title, MessageBoxButtons::Ok);
    return;
  }
  Refresh();
}

void CMacroRecordDlg::Ok() {
  // A rename or delay typed just before OK counts, and so does every name the list shows.
  EndEdits(true);
  CopyNamesFromList();
  editor_.PrepareOk();
  host_->EndDialog(kMacroManagerOk);
}

void CMacroRecordDlg::Cancel() {
  // Cancel throws away what an open edit holds, unlike every other command.
  EndEdits(false);
  editor_.StopCapture();
  host_->EndDialog(kMacroManagerCancel);
}

bool CMacroRecordDlg::OnCloseRequest() {
  Cancel();
  // Closing the window is the same as Cancel. EndDialog has been asked for by the time false is
  // returned.
  return false;
}

void CMacroRecordDlg::OnTimer(int timerId) {
  if (timerId != kMacroNameTimer) return;
  // Names reach the records from the list; an empty one never does.
  CopyNamesFromList();
}

intptr_t CMacroRecordDlg::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_HOOK_KEY:
      // The key code is the low byte of wParam. lParam goes to the editor untouched.
      ReportHookKey(editor_.OnHookKey(uint8_t(wParam & 0xFF), lParam));
      return 0;
    case WM_LIST_EDIT_BEGIN:
      // Keys typed into the editor must not be recorded.
      editor_.StopCapture();
      // Recording is turned off as well as capture, so the button's text matches.
      if (editor_.RecordButtonOn()) (void)editor_.ToggleRecording();
      host_->Repaint();
      return 0;
    default:
      return 0;
  }
}

void CMacroRecordDlg::ReportHookKey(HookKeyOutcome outcome) {
  switch (outcome) {
    case HookKeyOutcome::Ignored:
      return;
    case HookKeyOutcome::Recorded:
    case HookKeyOutcome::Inserted:
    case HookKeyOutcome::CaptureEnded:
      SyncEventList();
      host_->Repaint();
      return;
    case HookKeyOutcome::CaptureFull:
      SyncEventList();
      host_->Repaint();
      TellMacroFull();
      return;
    // The list and button are repainted before the modal box, so the box opens over the current
    // state.
    case HookKeyOutcome::RecordingFull:
      // The button says so at once: a click on a stale "Stop Recording" would start over.
      SyncEventList();
      host_->Repaint();
      services_.dialogs.ShowMessageBox(host_.get(), T(kFullRecordingStopped), T(kManagerTitle),
                                       MessageBoxButtons::Ok);
      return;
  }
}

void CMacroRecordDlg::ShowContextMenu(int x, int y) {
  // The menu's items act on the selected row; a right click on another row selects it first.
  if (eventList_->OnMouseDown(x, y)) {
    (void)eventList_->OnMouseUp(x, y);
    keyList_ = eventList_.get();
  }
  const std::u16string down(T(kMouseDown));
  const std::u16string up(T(kMouseUp));
  const std::u16string click(T(kMouseClick));
  // Builds one button's submenu of Down, Up and Click, with the given command ids.
  const auto button = [&](std::u16string_view name, int d, int u, int c) {
    return MenuItem::Submenu(std::u16string(name), {{down, d}, {up, u}, {click, c}});
  };
  const std::vector<MenuItem> items = {
      {std::u16string(T(kInsertBefore)), kCmdInsertBefore},
      {std::u16string(T(kInsertAfter)), kCmdInsertAfter},
      MenuItem::Submenu(std::u16string(T(kInsertMouseKey)),
                        {button(T(kLeftButton), kCmdLeftDown, kCmdLeftUp, kCmdLeftClick),
                         button(T(kRightButton), kCmdRightDown, kCmdRightUp, kCmdRightClick),
                         button(T(kMiddleButton), kCmdMiddleDown, kCmdMiddleUp, kCmdMiddleClick)}),
      {std::u16string(T(kInsertDelay)), kCmdInsertDelay},
      {std::u16string(T(kDeleteLabel)), kCmdDeleteEvent},
  };
  const MenuChoice choice = host_->RunPopupMenu(items, ScreenPoint(*host_, {x, y}));
  // A dismissed menu gives no choice and runs nothing.
  if (choice) RunMenuCommand(*choice);
}

void CMacroRecordDlg::RunMenuCommand(int command) {
  // A delay or name being typed is stored before the command changes the rows.
  EndEdits(true);
  bool full = false;
  const auto mouse = [&](MouseButtonKey button, MouseAction action) {
    full = editor_.InsertMouse(button, action) == EventEdit::NoRoom;
  };
  switch (command) {
    case kCmdInsertBefore:
    case kCmdInsertAfter: {
      const CaptureStart start =
          command == kCmdInsertBefore ? editor_.InsertBefore() : editor_.InsertAfter();
      // An unavailable capture is reported here. A full macro is reported after the list is
      // redrawn.
      if (start == CaptureStart::CaptureUnavailable) TellCaptureUnavailable();
      full = start == CaptureStart::MacroFull;
      break;
    }
    case kCmdLeftDown:
      mouse(MouseButtonKey::Left, MouseAction::Down);
      break;
    case kCmdLeftUp:
      mouse(MouseButtonKey::Left, MouseAction::Up);
      break;
    case kCmdLeftClick:
      mouse(MouseButtonKey::Left, MouseAction::Click);
      break;
    case kCmdRightDown:
      mouse(MouseButtonKey::Right, MouseAction::Down);
      break;
    case kCmdRightUp:
      mouse(MouseButtonKey::Right, MouseAction::Up);
      break;
    case kCmdRightClick:
      mouse(MouseButtonKey::Right, MouseAction::Click);
      break;
    case kCmdMiddleDown:
      mouse(MouseButtonKey::Middle, MouseAction::Down);
      break;
    case kCmdMiddleUp:
      mouse(MouseButtonKey::Middle, MouseAction::Up);
      break;
    case kCmdMiddleClick:
      mouse(MouseButtonKey::Middle, MouseAction::Click);
      break;
    case kCmdInsertDelay:
      if (editor_.InsertDelay() == EventEdit::OnDelayRow) {
        services_.dialogs.ShowMessageBox(host_.get(), T(kEditDelay), T(kManagerShortTitle),
                                         MessageBoxButtons::Ok);
      }
      break;
    case kCmdDeleteEvent:
      (void)editor_.DeleteEvent();
      break;
    default:
      // An unknown command returns before the list is rebuilt.
      return;
  }
  SyncEventList();
  host_->Repaint();
  // The message comes after the repaint, so the list behind it is already current.
  if (full) TellMacroFull();
}

void CMacroRecordDlg::OnEditChanged(int fieldId) {
  // Changes from other fields, and changes made while syncing, are ignored.
  if (fieldId != kLoopFieldId || syncingLoopField_ || !loopEdit_) return;
  const std::u16string typed = loopEdit_->Text();
  const std::u16string& kept = editor_.SetLoopText(typed);
  // The field is rewritten only when the editor kept something other than what was typed, again
  // guarded against echo.
  if (kept != typed) {
    syncingLoopField_ = true;
    loopEdit_->SetText(kept);
    syncingLoopField_ = false;
  }
}

intptr_t CMacroRecordDlg::OnListMessage(CTransparentListBox& list, uint32_t message,
                                        uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_LIST_EDIT_BEGIN:
      // An edit starting in either list stops capture and recording, the same as the message sent
      // to the window.
      return OnMessage(WM_LIST_EDIT_BEGIN, 0, 0);
    case WM_LIST_EDIT_DONE:
      // The event takes the new delay here; a delay too long for a full macro is refused and
      // the row keeps the one it had.
      if (&list == eventList_.get() &&
          editor_.EditDelay(wParam, uint32_t(lParam)) == EventEdit::NoRoom) {
        services_.dialogs.ShowMessageBox(host_.get(), T(kFullDelayLimit), T(kManagerTitle),
                                         MessageBoxButtons::Ok);
        // 1 tells the list the edit was refused, so the row keeps its old value.
        return 1;
      }
      return 0;
    case WM_LIST_ITEM_CHANGED:
      if (&list == macroList_.get()) {
        (void)editor_.RenameMacro(wParam, macroList_->RowText(int(wParam)));
      }
      return 0;
    default:
      return 0;
  }
}

void CMacroRecordDlg::OnListSelectionChanged(CTransparentListBox& list) {
  const int row = list.Selected();
  const std::optional<std::size_t> selected =
      row < 0 ? std::nullopt : std::optional<std::size_t>(std::size_t(row));
  if (&list == macroList_.get()) {
    // Names are copied before the selection changes, so a rename of the previous row is not lost.
    CopyNamesFromList();
    editor_.SelectMacro(selected);
    eventList_->Clear();
    SyncEventList();
    // The loop field and the two boxes show the newly selected macro's options.
    SyncLoopField();
    host_->Repaint();
  } else {
    // Only the editor's selection changes. The list has already drawn it.
    editor_.SelectEventRow(selected);
  }
}

}  // namespace tarsel
