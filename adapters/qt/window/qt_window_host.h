// A top-level frameless window that shows a handler's skin: Qt input becomes handler calls, and
// each paint pass is composed off screen and shown in one copy.
#pragma once

#include <QEventLoop>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/window_host.h"
#include "qt/painting/picture_cache.h"
#include "qt/painting/qt_canvas.h"
#include "qt/painting/text_layout_cache.h"
#include "qt/window/qt_message_sink.h"

namespace tarsel {

class QtWindowHost;

class SkinWidget final : public QWidget {
 public:
  SkinWidget(QtWindowHost& host, WindowHandler& handler, QWidget* owner);
  // The frame to show at the next paint; without one the next paint composes anew.
  void SetFrame(QImage frame) { frame_ = std::move(frame); }
  bool HasFrame() const { return !frame_.isNull(); }
  // Moves the window with the pointer until the left button is released: the fallback for
  // window managers that refuse the system move request.
  void FollowPointer();
  // Paint passes that were composed straight into the window's backing store.
  int DirectPasses() const { return directPasses_; }
  // Gives back the hidden window's backing store and its pixels (shared memory, the X server's
  // too); the first paint when shown again makes it anew at the window's size.
  void ReleaseBackingStore();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QtWindowHost& host_;
  WindowHandler& handler_;
  // The backing store's image when this paint goes there and a frame can be composed in it.
  QImage* PaintTarget();

  QImage frame_;
  int directPasses_ = 0;
  QPoint lastPointer_;                // global position of the last press or move
  std::optional<QPoint> moveOffset_;  // pointer minus window position while following it
};

class QtWindowHost final : public WindowHost {
 public:
  QtWindowHost(WindowHandler& handler, PictureCache& pictures, QtWindowHost* owner);
  ~QtWindowHost() override;

  void SetTitle(std::u16string_view title) override;
  std::optional<Size> SizeToBackground() override;
  void Resize(Size clientSize) override;
  Size ClientSize() const override;
  Rect ScreenRect() const override;
  void Show(ShowState state) override;
  ShowState State() const override;
  void BringToFront() override;
  void Repaint() override;
  void SetCursor(CursorShape shape) override;
  void StartSystemMove() override;
  void MoveTo(Point screenTopLeft) override;
  void StartTimer(int timerId, int intervalMs) override;
  void StopTimer(int timerId) override;
  int RunModal() override;
  void EndDialog(int result) override;
  MessageSink& Messages() override { return *sink_; }
  std::unique_ptr<EditField> CreateEditField(Rect clientRect, const EditFieldOptions& options,
                                             EditFieldListener& listener) override;
  MenuChoice RunPopupMenu(const std::vector<MenuItem>& items, Point screenPoint) override;

  QWidget& Widget() { return *widget_; }
  // Composes one frame (what Repaint shows) without showing it.
  QImage Compose();
  // Composes one frame straight into target, an image of the window's size with opaque 32-bit
  // pixels (RGB32 or premultiplied ARGB32); false (target untouched) when the background is
  // missing or of another size.
  bool ComposeInto(QImage& target);
  int PaintPasses() const { return paintPasses_; }
  // Lines of text kept for later passes.
  std::size_t CachedTextLines() const { return texts_.Size(); }

 private:
  // Gives back what only a shown window needs: decoded pictures, laid-out text and freed heap.
  void ReleaseCaches();
  // The handler's paint pass onto target, which already holds the background.
  void PaintOnto(QImage& target, const std::string& folder);

  WindowHandler& handler_;
  PictureCache& pictures_;
  TextLayoutCache texts_;
  std::unique_ptr<SkinWidget> widget_;
  std::unique_ptr<QtMessageSink> sink_;
  std::map<int, std::unique_ptr<QTimer>> timers_;
  QPointer<QEventLoop> modalLoop_;
  std::optional<int> endResult_;
  int paintPasses_ = 0;
  bool topLevel_ = true;  // the main window, not a dialog it owns
};

class QtWindowFactory final : public WindowFactory {
 public:
  std::unique_ptr<WindowHost> CreateSkinnedWindow(WindowHandler& handler,
                                                  WindowHost* owner) override;
  PictureCache& Pictures() { return pictures_; }

 private:
  PictureCache pictures_;
};

}  // namespace tarsel
