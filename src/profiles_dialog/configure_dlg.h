// CConfigureDlg: the profile manager. A small skinned modal window over the main window listing
// at most six profiles, with New and Delete buttons and a pop-up menu (New, Copy, Save, Load,
// Delete) on the list; a double click renames a profile in place. Each opening scans the
// Configure folder again.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/window_host.h"
#include "profiles/profile_apps.h"
#include "profiles/profile_shelf.h"
#include "profiles_dialog/profile_commands.h"
#include "profiles_dialog/profile_manager_dialog.h"
#include "profiles_dialog/skinned_list_window.h"

namespace tarsel {

class CConfigureDlg final : public SkinnedListWindow, public ProfileManagerDialog {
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

  // ListBoxParent: a rename in place was committed.
  intptr_t OnListMessage(CTransparentListBox& list, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) override;

 private:
  // SkinnedListWindow
  FrameTexts Texts() const override;
  void OnListMenu(int x, int y) override;
  void OnNewButton(int x, int y) override;
  void OnDeleteButton() override;

  void OnInitDialog();
  // Shows the shelf's rows in its order, selecting the named one.
  void FillList(const std::optional<std::u16string>& select);
  std::optional<std::size_t> SelectedRow() const;
  void RunCommand(int command);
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
  const DialogOwner* owner_ = nullptr;
  Configuration* config_ = nullptr;
};

}  // namespace tarsel
