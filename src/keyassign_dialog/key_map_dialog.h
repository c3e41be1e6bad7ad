// CKeyMap: the modal dialog in which the user chooses what one key does. Four pages: a key or a
// combination captured by pressing it ("Single/Combine"), a macro of the library ("Macro"), a
// media, shortcut or Windows function from a tree ("Basic"), and a host action ("Advance").
//
// The dialog shows the key's current function from the copy of its record the request carries and
// leaves the user's choice in a PendingAssignment; the main window compiles it. The dialog never
// writes the record itself, so Cancel and the close button leave everything as it was.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "config/action_store.h"
#include "config/key_labels.h"
#include "config/language.h"
#include "hook/keyboard_hook.h"
#include "keyassign/assignment_compiler.h"
#include "keyassign_dialog/host_action_page.h"
#include "keyassign_dialog/key_assignment_dialog.h"
#include "keyassign_dialog/key_map_layout.h"
#include "macro/macro_library.h"
#include "platform/dialogs.h"
#include "platform/edit_field.h"
#include "platform/key_source.h"
#include "platform/window_host.h"
#include "skin/dialog_owner.h"
#include "skin/skin_region.h"
#include "skin/vivid_tree.h"

namespace tarsel {

inline constexpr int kKeyMapResultOk = 1;
inline constexpr int kKeyMapResultCancel = 2;

// What the dialog works with at every opening; all of it outlives the dialog.
struct KeyMapServices {
  WindowFactory& windows;
  Dialogs& dialogs;
  KeySource& keys;
  std::string homeFolder;  // where the file pickers start
};

class CKeyMap final : public WindowHandler, public EditFieldListener, public KeyAssignmentDialog {
 public:
  explicit CKeyMap(const KeyMapServices& services);
  ~CKeyMap() override;
  CKeyMap(const CKeyMap&) = delete;
  CKeyMap& operator=(const CKeyMap&) = delete;

  // KeyAssignmentDialog: opens the dialog for the key, runs it modally and closes it.
  std::optional<PendingAssignment> Run(const DialogOwner& owner,
                                       const KeyAssignmentRequest& request,
                                       const MacroLibrary& library) override;

  // The three steps of Run, for a caller that drives the window itself: Open creates, prepares
  // and shows the window (owner may be null); Close takes the result the window ended with,
  // removes the key capture and the window, and returns the assignment when the result is OK.
  void Open(WindowHost* owner, Language language, const std::filesystem::path& programFolder,
            const KeyAssignmentRequest& request, const MacroLibrary& library);
  std::optional<PendingAssignment> Close(int result);
  WindowHost* Host() { return host_.get(); }

  // WindowHandler
  SkinSource Skin() const override;
  void OnPaint(Canvas& canvas) override;
  void OnMouseDown(MouseButton button, int x, int y) override;
  void OnMouseUp(MouseButton button, int x, int y) override;
  void OnMouseMove(int x, int y, bool leftButtonDown) override;
  void OnMouseDoubleClick(MouseButton button, int x, int y) override;
  void OnMouseWheel(int x, int y, int delta) override;
  void OnFocusLost() override;
  void OnKeyDown(uint8_t keyCode) override;
  intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  // The window manager's close button counts as Cancel.
  bool OnCloseRequest() override;

  // EditFieldListener
  void OnEditFocusGained(int fieldId) override;
  bool OnEditContextMenu(int fieldId, Point clientPoint) override;

  // State, for the main window's tests and this dialog's own.
  KeyMapPage Page() const { return page_; }
  const PendingAssignment& Pending() const { return pending_; }
  const HostActionState& HostState() const { return hostState_; }
  uint32_t TickState() const { return regions_[kKeyMapTick].state; }
  bool HookInstalled() const { return hookInstalled_; }
  const std::array<SkinRegion, kKeyMapRegionCount>& Regions() const { return regions_; }
  const VividTree& FunctionTree() const { return tree_; }
  const VividTree& MacroList() const { return macroList_; }
  EditField* SingleEdit() { return singleEdit_.get(); }
  EditField* CombineEdit() { return combineEdit_.get(); }

 private:
  std::u16string_view Text(std::u16string_view english, std::u16string_view chinese) const {
    return Pick(language_, english, chinese);
  }
  ActionRecord& Record();
  void OnInitDialog();
  void CreateControls();
  void BuildFunctionTree();
  void FillMacroList();
  void RestorePage();
  void ShowPageControls();
  void PaintPage(Canvas& canvas);
  void Click(int region, int x, int y);
  void ClickTab(int region);
  void Save();
  void End(int result);
  void CaptureKey(uint8_t keyCode);
  void ShowCombination();
  void DeleteAllKeys();
  // Keys for the list or tree of the page shown; true when they took it.
  bool NavigateControls(uint8_t keyCode);
  // The control of the page shown that takes mouse input, or nullptr.
  VividTree* ActiveControl();

  KeyMapServices services_;
  KeyLabels labels_ = KeyLabels::BuildKeyLabels();
  // The opening's owner, language, skins and macros.
  Language language_ = Language::English;
  std::filesystem::path programFolder_;
  const MacroLibrary* library_ = nullptr;
  std::unique_ptr<WindowHost> host_;
  KeyboardHook hook_;
  HostActionPage hostPage_;

  // The opening's key and the copy of its record the request carried.
  uint8_t keyIndex_ = 0;
  uint8_t keyCode_ = 0;
  bool keyEnabled_ = true;
  ActionRecord workingRecord_{};

  std::array<SkinRegion, kKeyMapRegionCount> regions_ = KeyMapRegions();
  KeyMapPage page_ = PageSingleCombine;
  PendingAssignment pending_;
  HostActionState hostState_;
  std::u16string selectedFunctionText_;
  bool hookInstalled_ = false;
  bool firstFocusKeeps_ = false;
  int lastHovered_ = kNoRegion;
  int hoveredBrowseRow_ = -1;
  bool dragArmed_ = false;   // the left button went down on no button and no control
  bool clickArmed_ = false;  // the left button went down in this window, not on a control
  VividTree* pressedControl_ = nullptr;
  std::optional<int> result_;

  std::unique_ptr<EditField> singleEdit_;
  std::unique_ptr<EditField> combineEdit_;
  VividTree tree_;
  VividTree macroList_;
};

}  // namespace tarsel
