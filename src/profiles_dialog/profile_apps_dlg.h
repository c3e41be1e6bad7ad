// The applications of one profile, from the profile manager's "Applications..." item: a small
// skinned list of what Configure/NAME.apps names. Add picks an executable in a file picker or
// takes a typed name; Remove takes the selected one away; a double click edits one in place.
// Every change is written to the file at once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/window_host.h"
#include "profiles_dialog/skinned_list_window.h"
#include "skin/dialog_owner.h"

namespace tarsel {

enum ProfileAppsCommand : int {
  kCommandAddAppFile = 32830,
  kCommandAddAppName = 32831,
  kCommandRemoveApp = 32832,
};

class CProfileAppsDlg final : public SkinnedListWindow {
 public:
  // folder is Configure/; the picker starts in pickerFolder.
  CProfileAppsDlg(WindowFactory& windows, Dialogs& dialogs, std::filesystem::path folder,
                  std::filesystem::path pickerFolder);
  ~CProfileAppsDlg() override;
  CProfileAppsDlg(const CProfileAppsDlg&) = delete;
  CProfileAppsDlg& operator=(const CProfileAppsDlg&) = delete;

  // Shows the applications of profile until the user closes the window.
  void Run(const DialogOwner& owner, const std::u16string& profile);

  // ListBoxParent: an application was typed or edited in place.
  intptr_t OnListMessage(CTransparentListBox& list, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) override;

 private:
  // SkinnedListWindow
  FrameTexts Texts() const override;
  void OnListMenu(int x, int y) override;
  void OnNewButton(int x, int y) override;
  void OnDeleteButton() override;
  bool OnWindowKey(uint8_t keyCode) override;
  void BeforePaint() override;

  Language language() const;
  // Reads the file again and shows it, selecting app when given.
  void Reload(const std::optional<std::string>& select);
  void RunCommand(int command);
  // Writes the list with app added (and replaced taken away); tells why not when it cannot.
  void Add(const std::string& app, const std::optional<std::string>& replaced);
  void Remove();
  void Tell(std::u16string_view text);

  WindowFactory& windows_;
  Dialogs& dialogs_;
  std::filesystem::path folder_;
  std::filesystem::path pickerFolder_;
  const DialogOwner* owner_ = nullptr;
  std::u16string profile_;
  std::vector<std::string> apps_;  // as the list shows them, in file order
};

}  // namespace tarsel
