// CMacroRecordDlg: the "Macro Manager" window. It lists the macros, shows the events of the
// selected one, records and edits them, and hands the edited library back on OK.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "config/key_labels.h"
#include "config/language.h"
#include "hook/keyboard_hook.h"
#include "macro/macro_editor.h"
#include "macro/macro_library.h"
#include "macro_dialog/macro_manager_dialog.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/edit_field.h"
#include "platform/window_host.h"
#include "skin/dialog_owner.h"
#include "skin/transparent_list_box.h"

namespace tarsel {

inline constexpr int kMacroNameTimer = 1;
inline constexpr int kMacroNameTimerMs = 100;
inline constexpr int kMacroManagerOk = 1;
inline constexpr int kMacroManagerCancel = 2;

// Context-menu commands of the event list.
enum MacroMenuCommand : int {
  kCmdInsertBefore = 32790,
  kCmdInsertAfter = 32791,
  kCmdInsertDelay = 32793,
  kCmdLeftDown = 32800,
  kCmdLeftUp = 32801,
  kCmdLeftClick = 32802,
  kCmdRightDown = 32804,
  kCmdRightUp = 32806,
  kCmdRightClick = 32807,
  kCmdMiddleDown = 32811,
  kCmdMiddleUp = 32812,
  kCmdMiddleClick = 32813,
  kCmdDeleteEvent = 32815,
};

// Button table indices.
enum MacroButton : int {
  kButtonRecord = 0,
  kBoxDelays = 1,
  kBoxLoops = 2,
  kButtonNew = 3,
  kButtonDelete = 4,
  kButtonOk = 5,
  kButtonCancel = 6,
  kMacroButtonCount = 7,
};

struct MacroManagerServices {
  WindowFactory& windows;
  Dialogs& dialogs;
  KeyboardHook& hook;
  Clock& clock;
  const KeyLabels& labels;
};

class CMacroRecordDlg final : public MacroManagerDialog,
                              public WindowHandler,
                              public EditFieldListener,
                              public ListBoxParent {
 public:
  explicit CMacroRecordDlg(const MacroManagerServices& services);
  ~CMacroRecordDlg() override;

  // MacroManagerDialog: runs the window modally over the owner, editing a copy of library.
  std::optional<MacroSlotMoves> Run(const DialogOwner& owner, MacroLibrary& library) override;

  // Run in two halves, for callers that drive the window themselves: Open shows it, Close ends
  // it with the result it was ended with (kMacroManagerOk copies the edited library to master).
  struct Placement {
    WindowHost* owner = nullptr;
    std::string languageFolder;  // the skin folder of the UI language, ending in '/'
    Language language = Language::English;
  };
  void Open(const MacroLibrary& master, const Placement& placement);
  std::optional<MacroSlotMoves> Close(MacroLibrary& master, int result);

  // WindowHandler.
  SkinSource Skin() const override;
  void OnPaint(Canvas& canvas) override;
  void OnMouseDown(MouseButton button, int x, int y) override;
  void OnMouseUp(MouseButton button, int x, int y) override;
  void OnMouseMove(int x, int y, bool leftButtonDown) override;
  void OnMouseDoubleClick(MouseButton button, int x, int y) override;
  void OnMouseWheel(int x, int y, int delta) override;
  void OnKeyDown(uint8_t keyCode) override;
  void OnTimer(int timerId) override;
  intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool OnCloseRequest() override;

  // EditFieldListener (the loop field).
  void OnEditChanged(int fieldId) override;

  // ListBoxParent (both lists).
  intptr_t OnListMessage(CTransparentListBox& list, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) override;
  void OnListSelectionChanged(CTransparentListBox& list) override;

  // For tests and the window's own use.
  const MacroEditor& Editor() const { return editor_; }
  WindowHost* Host() const { return host_.get(); }
  int HoveredButton() const { return hovered_; }
  CTransparentListBox* MacroList() const { return macroList_.get(); }
  CTransparentListBox* EventList() const { return eventList_.get(); }

 private:
  class HookCapture final : public KeyCapture {
   public:
    explicit HookCapture(CMacroRecordDlg& dlg) : dlg_(dlg) {}
    bool Install() override;
    void Remove() override;

   private:
    CMacroRecordDlg& dlg_;
  };

  std::u16string_view T(const DialogText& text) const { return Pick(language_, text); }
  void Initialise();
  void PaintButton(Canvas& canvas, int index);
  void PaintBottomLabels(Canvas& canvas);
  int ButtonAt(int x, int y) const;
  void Click(int index);
  void ToggleRecording();
  void NewMacro();
  void DeleteMacro();
  void Ok();
  void Cancel();
  void ShowContextMenu(int x, int y);
  void RunMenuCommand(int command);
  void ReportHookKey(HookKeyOutcome outcome);
  void TellCaptureUnavailable();
  void TellMacroFull();
  void SyncLoopField();
  // The lists show the editor's rows and selections.
  void SyncMacroList();
  void SyncEventList();
  void Refresh();
  // Ends open in-place edits of both lists, keeping or dropping what was typed.
  void EndEdits(bool commit);
  void CopyNamesFromList();

  MacroManagerServices services_;
  std::string languageFolder_;
  Language language_ = Language::English;
  HookCapture capture_{*this};
  MacroEditor editor_;
  std::unique_ptr<WindowHost> host_;
  std::unique_ptr<EditField> loopEdit_;
  std::unique_ptr<CTransparentListBox> macroList_;
  std::unique_ptr<CTransparentListBox> eventList_;
  CTransparentListBox* keyList_ = nullptr;  // the list clicked last takes the arrow keys
  std::array<uint8_t, kMacroButtonCount> buttonState_{};
  int hovered_ = -1;
  bool syncingLoopField_ = false;
};

}  // namespace tarsel
