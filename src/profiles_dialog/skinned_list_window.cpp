/*
 * Runs the frame shared by the list windows. OpenFrame builds the skinned window over the owner,
 * sizes it to its background or to a fixed fallback, places it at an offset from the owner's
 * screen rectangle and puts a transparent list on it. RunFrame shows it modally, then destroys the
 * list and the window. In between, the handlers route input: a press the list accepts keeps its
 * release for the list, any other press settles an open edit and may arm a window drag, and
 * releases on the close box, New or Delete end the dialog or call the subclass. Handlers that
 * touch the list check list_ first, since it is null outside OpenFrame..RunFrame.
 */
#include "profiles_dialog/skinned_list_window.h"

#include <utility>

namespace tarsel {
namespace {

// Both ways of closing pass this same result, so the dialog's result never tells how it was
// closed.
constexpr int kDialogOk = 1;
constexpr uint8_t kKeyEnter = 13;
constexpr Rgb kWhite{255, 255, 255};
// Large enough for every client rectangle of the frame: the close box reaches x 262 and the
// buttons reach y 624.
constexpr Size kFallbackSize{264, 630};

}  // namespace

SkinnedListWindow::~SkinnedListWindow() = default;

void SkinnedListWindow::OpenFrame(WindowFactory& windows, const DialogOwner& owner,
                                  const std::u16string& title, Point offset,
                                  const ListBoxOptions& list) {
  host_ = windows.CreateSkinnedWindow(*this, &owner.window);
  skinFolder_ = SkinFolder(owner.resourceFolder, owner.language) / "Config/";
  host_->SetTitle(title);
  if (!host_->SizeToBackground()) host_->Resize(kFallbackSize);
  const Rect over = owner.window.ScreenRect();
  host_->MoveTo({over.left + offset.x, over.top + offset.y});
  // The list is built on *host_, so it must come after the window here and be destroyed before it
  // in RunFrame.
  list_ = std::make_unique<CTransparentListBox>(*host_, *this, list);
  list_->SetListFont(15, u"Arial", kWhite, Rgb{0, 255, 255}, true, Rgb{0, 0, 0}, 2);
  // Cleared so that a press or drag left over from an earlier run cannot carry into this one.
  dragArmed_ = pressedOnList_ = false;
}

void SkinnedListWindow::RunFrame() {
  host_->Show(ShowState::Normal);
  host_->RunModal();
  // The list goes first because it was made on the host window.
  list_.reset();
  host_.reset();
}

SkinSource SkinnedListWindow::Skin() const {
  return {skinFolder_.string(), "Config.png"};
}

void SkinnedListWindow::OnPaint(Canvas& canvas) {
  // Called only while the list exists, so a subclass's BeforePaint may use ListBox().
  if (list_) BeforePaint();
  const FrameTexts texts = Texts();
  canvas.DrawSkinImage("Config.png", 0, 0);
  canvas.DrawSkinText(texts.heading, 10, 10, kWhite, 15);
  canvas.DrawSkinImage("button-close-normal.png", 247, 10);
  canvas.DrawSkinImage("New.png", 13, 575);
  canvas.DrawSkinText(texts.newButton, 30, 578, kWhite, 16);
  canvas.DrawSkinImage("Delete.png", 183, 575);
  canvas.DrawSkinText(texts.deleteButton, 200, 578, kWhite, 16);
  if (list_) list_->Paint(canvas);
}

void SkinnedListWindow::OnMouseDown(MouseButton button, int x, int y) {
  // Every press clears both flags; at most one of them is set again below.
  dragArmed_ = pressedOnList_ = false;
  if (!list_) return;
  if (button == MouseButton::Right) {
    // A right click off the list is ignored. On the list, the edit is committed first, keeping
    // what was typed, so the menu acts on the settled text.
    if (list_->Contains(x, y)) {
      list_->EndEdit(true);
      OnListMenu(x, y);
    }
    return;
  }
  if (list_->OnMouseDown(x, y)) {
    pressedOnList_ = true;
    return;
  }
  // A press elsewhere ends an open edit, keeping what was typed.
  list_->EndEdit(true);
  // Anywhere off the list and the buttons the window can be dragged.
  dragArmed_ = !kProfileCloseBox.Contains(x, y) && !kProfileNewButton.Contains(x, y) &&
               !kProfileDeleteButton.Contains(x, y);
}

void SkinnedListWindow::OnMouseUp(MouseButton button, int x, int y) {
  dragArmed_ = false;
  if (button != MouseButton::Left || !list_) return;
  // The release goes to the list only if the press did, and the flag is cleared in the same step.
  // Example: pressing on the list and releasing over Delete gives the release to the list, and
  // Delete is not run.
  if (std::exchange(pressedOnList_, false)) {
    list_->OnMouseUp(x, y);
    return;
  }
  if (kProfileCloseBox.Contains(x, y)) {
    list_->EndEdit(true);
    host_->EndDialog(kDialogOk);
  } else if (kProfileNewButton.Contains(x, y)) {
    OnNewButton(x, y);
  } else if (kProfileDeleteButton.Contains(x, y)) {
    OnDeleteButton();
  }
}

void SkinnedListWindow::OnMouseMove(int x, int y, bool leftButtonDown) {
  if (!list_) return;
  // The first move with the left button down after an armed press hands the window to the system
  // move. The flag is cleared so this happens only once per press.
  if (dragArmed_ && leftButtonDown) {
    dragArmed_ = false;
    host_->StartSystemMove();
    return;
  }
  // A move with no button held disarms the drag, so a press whose release was missed cannot start
  // a move later.
  if (!leftButtonDown) dragArmed_ = false;
  list_->OnMouseMove(x, y, leftButtonDown);
}

void SkinnedListWindow::OnMouseDoubleClick(MouseButton button, int x, int y) {
  if (button == MouseButton::Left && list_) list_->OnMouseDoubleClick(x, y);
}

void SkinnedListWindow::OnMouseWheel(int x, int y, int delta) {
  if (list_) list_->OnMouseWheel(x, y, delta);
}

void SkinnedListWindow::OnKeyDown(uint8_t keyCode) {
  // Enter belongs to the in-place editor (which has its own notice); it never ends the window.
  if (keyCode == kKeyEnter || !list_) return;
  // The subclass sees the key first; when it returns true, the list never gets it.
  if (OnWindowKey(keyCode)) return;
  list_->OnKeyDown(keyCode);
}

intptr_t SkinnedListWindow::OnMessage(uint32_t, uintptr_t, intptr_t) {
  return 0;
}

// Returns true whether or not the window is open; only an open window settles its edit and ends
// the dialog.
bool SkinnedListWindow::OnCloseRequest() {
  if (list_) {
    list_->EndEdit(true);
    host_->EndDialog(kDialogOk);
  }
  return true;
}

}  // namespace tarsel
