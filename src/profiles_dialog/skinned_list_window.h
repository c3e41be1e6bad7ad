// The frame the profile manager and the list of a profile's applications share: the "Config"
// skin with its title, close box and two buttons, one list from edge to edge, dragging the window
// from anywhere else, and the close box and close request ending it after an open edit is
// settled. Each window brings its texts and what its buttons, pop-up menu and keys do.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "platform/window_host.h"
#include "skin/dialog_owner.h"
#include "skin/transparent_list_box.h"

namespace tarsel {

// Client rectangles of the frame (edges inclusive).
inline constexpr Rect kProfileCloseBox{248, 11, 262, 24};
inline constexpr Rect kProfileNewButton{14, 576, 79, 624};
inline constexpr Rect kProfileDeleteButton{184, 576, 249, 624};
inline constexpr Rect kProfileList{1, 34, 260, 573};

class SkinnedListWindow : public WindowHandler, public ListBoxParent {
 public:
  ~SkinnedListWindow() override;
  SkinnedListWindow(const SkinnedListWindow&) = delete;
  SkinnedListWindow& operator=(const SkinnedListWindow&) = delete;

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

  // The list while the window is open (for its tests), else nullptr.
  const CTransparentListBox* List() const { return list_.get(); }

 protected:
  // The texts drawn on the frame, in the interface language.
  struct FrameTexts {
    std::u16string_view heading;
    std::u16string_view newButton;
    std::u16string_view deleteButton;
  };

  SkinnedListWindow() = default;

  // Makes the window over owner.window, titled title, its top left corner offset from the
  // owner's, with its list; nothing is shown yet.
  void OpenFrame(WindowFactory& windows, const DialogOwner& owner, const std::u16string& title,
                 Point offset, const ListBoxOptions& list);
  // Shows the window and returns when the user has closed it; the window and its list are gone
  // afterwards.
  void RunFrame();

  WindowHost& Host() { return *host_; }
  CTransparentListBox& ListBox() { return *list_; }
  bool IsOpen() const { return list_ != nullptr; }

  virtual FrameTexts Texts() const = 0;
  // A right click on the list (an open edit already settled).
  virtual void OnListMenu(int x, int y) = 0;
  virtual void OnNewButton(int x, int y) = 0;
  virtual void OnDeleteButton() = 0;
  // A key the window handles itself before the list sees it; true when it did.
  virtual bool OnWindowKey(uint8_t) { return false; }
  // Called before each paint, to bring the list in line with what it shows.
  virtual void BeforePaint() {}

 private:
  std::filesystem::path skinFolder_;
  bool dragArmed_ = false;
  bool pressedOnList_ = false;
  // The window, and the list on it, which goes first.
  std::unique_ptr<WindowHost> host_;
  std::unique_ptr<CTransparentListBox> list_;
};

}  // namespace tarsel
