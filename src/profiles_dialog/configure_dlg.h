// CConfigureDlg: the profile manager. A small skinned modal window over the main window listing
// at most six profiles, with New and Delete buttons and a pop-up menu (New, Copy, Save, Load,
// Delete) on the list; a double click renames a profile in place. Each opening scans the
// Configure folder again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/window_host.h"
#include "profiles/profile_apps.h"
#include "profiles/profile_shelf.h"
#include "profiles_dialog/profile_commands.h"
#include "profiles_dialog/profile_manager_dialog.h"
#include "skin/transparent_list_box.h"

namespace tarsel {

// Client rectangles of the window (edges inclusive).
inline constexpr Rect kProfileCloseBox{248, 11, 262, 24};
inline constexpr Rect kProfileNewButton{14, 576, 79, 624};
inline constexpr Rect kProfileDeleteButton{184, 576, 249, 624};
inline constexpr Rect kProfileList{1, 34, 260, 573};

class CConfigureDlg final : public WindowHandler,
                            public ListBoxParent,
                            public ProfileManagerDialog {
 public:
  // dataFolder holds Configure/ (and the program's other files); the import and export pickers
  // start in homeFolder, away from the files an export must not replace.
  CConfigureDlg(WindowFactory& windows, Dialogs& dialogs, std::filesystem::path dataFolder,
                std::filesystem::path homeFolder);
  ~CConfigureDlg() override;
  CConfigureDlg(const CConfigureDlg&) = delete;
  CConfigureDlg& operator=(const CConfigureDlg&) = delete;

  // ProfileManagerDialog
  void Run(const DialogOwner& owner, Configuration& config) override;

  // WindowHandler
  SkinSource Skin() const override;
  void OnPaint(Canvas& canvas) override;
  void OnMouseDown(MouseButton button, int x, int y) override;
  void OnMouseUp(MouseButton button, int x, int y) override;
  void OnMouseMove(int x, int y, bool leftButtonDown) override;
  void OnMouseDoubleClick(MouseButton button, int x, int y) override;
  void OnMouseWheel(int x, int y, int delta) override;
  void OnKeyDown(uint8_t keyCode) override;
  intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool OnCloseRequest() override;

  // ListBoxParent: a rename in place was committed.
  intptr_t OnListMessage(CTransparentListBox& list, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) override;

  // The list while the window is open (for its tests), else nullptr.
  const CTransparentListBox* List() const { return list_.get(); }

 private:
  void OnInitDialog();
  // Shows the shelf's rows in its order, selecting the named one.
  void FillList(const std::optional<std::u16string>& select);
  std::optional<std::size_t> SelectedRow() const;
  void RunCommand(int command);
  void ShowMenu(int x, int y);
  ProfileCommandContext Context();
  Language language() const;
  // Applications two profiles list, as the folder holds them now.
  std::vector<AppBindings::Conflict> Conflicts() const;
  // Tells the user of each such application that was not so before.
  void TellNewConflicts(const std::vector<AppBindings::Conflict>& before);

  WindowFactory& windows_;
  Dialogs& dialogs_;
  std::filesystem::path dataFolder_;
  std::filesystem::path homeFolder_;
  ProfileShelf shelf_;
  std::filesystem::path skinFolder_;
  const DialogOwner* owner_ = nullptr;
  Configuration* config_ = nullptr;
  bool dragArmed_ = false;
  bool pressedOnList_ = false;
  // The window, and the list on it, which goes first.
  std::unique_ptr<WindowHost> host_;
  std::unique_ptr<CTransparentListBox> list_;
};

}  // namespace tarsel
