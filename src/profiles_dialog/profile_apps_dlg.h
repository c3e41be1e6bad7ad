// The applications of one profile, from the profile manager's "Applications..." item: a small
// skinned list of what Configure/NAME.apps names. Add picks an executable in a file picker or
// takes a typed name; Remove takes the selected one away; a double click edits one in place.
// Every change is written to the file at once.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/window_host.h"
#include "skin/dialog_owner.h"
#include "skin/transparent_list_box.h"

namespace tarsel {

enum ProfileAppsCommand : int {
  kCommandAddAppFile = 32830,
  kCommandAddAppName = 32831,
  kCommandRemoveApp = 32832,
};

class CProfileAppsDlg final : public WindowHandler, public ListBoxParent {
 public:
  // folder is Configure/; the picker starts in pickerFolder.
  CProfileAppsDlg(WindowFactory& windows, Dialogs& dialogs, std::filesystem::path folder,
                  std::filesystem::path pickerFolder);
  ~CProfileAppsDlg() override;
  CProfileAppsDlg(const CProfileAppsDlg&) = delete;
  CProfileAppsDlg& operator=(const CProfileAppsDlg&) = delete;

  // Shows the applications of profile until the user closes the window.
  void Run(const DialogOwner& owner, const std::u16string& profile);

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

  // ListBoxParent: an application was typed or edited in place.
  intptr_t OnListMessage(CTransparentListBox& list, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) override;

  // The list while the window is open (for its tests), else nullptr.
  const CTransparentListBox* List() const { return list_.get(); }

 private:
  Language language() const;
  // Reads the file again and shows it, selecting app when given.
  void Reload(const std::optional<std::string>& select);
  void RunCommand(int command);
  void ShowAddMenu(int x, int y);
  // Writes the list with app added (and replaced taken away); tells why not when it cannot.
  void Add(const std::string& app, const std::optional<std::string>& replaced);
  void Remove();
  void Tell(std::u16string_view text);

  WindowFactory& windows_;
  Dialogs& dialogs_;
  std::filesystem::path folder_;
  std::filesystem::path pickerFolder_;
  std::filesystem::path skinFolder_;
  const DialogOwner* owner_ = nullptr;
  std::u16string profile_;
  std::vector<std::string> apps_;  // as the list shows them, in file order
  bool dragArmed_ = false;
  bool pressedOnList_ = false;
  std::unique_ptr<WindowHost> host_;
  std::unique_ptr<CTransparentListBox> list_;
};

}  // namespace tarsel
