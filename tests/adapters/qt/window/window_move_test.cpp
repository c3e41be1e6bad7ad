// Dragging a borderless skinned window where the window manager offers no move request (the
// offscreen platform refuses it, as some window managers do).
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <vector>

#include "mouse_events.h"
#include "qt/window/qt_window_host.h"

namespace tarsel::testing {
namespace {

// Asks for a move on every press, as a skinned window does on its drag area, and records what
// reaches it.
class DragHandler final : public WindowHandler {
 public:
  SkinSource Skin() const override { return {"/nonexistent/", "none.png"}; }
  void OnPaint(Canvas&) override {}
  void OnMouseDown(MouseButton, int, int) override {
    if (host) host->StartSystemMove();
  }
  void OnMouseUp(MouseButton, int x, int y) override { ups.push_back({x, y}); }
  void OnMouseMove(int x, int y, bool) override { moves.push_back({x, y}); }
  intptr_t OnMessage(uint32_t, uintptr_t, intptr_t) override { return 0; }

  WindowHost* host = nullptr;
  std::vector<QPoint> ups;
  std::vector<QPoint> moves;
};

TEST(WindowMoveTest, WithoutTheMoveRequestTheWindowFollowsThePointerUntilRelease) {
  DragHandler handler;
  QtWindowFactory windows;
  QtWindowHost host(handler, windows.Pictures(), nullptr);
  handler.host = &host;
  host.Resize({200, 100});
  QWidget& w = host.Widget();
  w.move(300, 200);
  w.show();
  QApplication::processEvents();
  const QPoint start = w.pos();

  SendMouse(w, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
  // Each move is reported at the widget's position before it moved, as the window system does.
  SendMouse(w, QEvent::MouseMove, {40, 30}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(w.pos(), start + QPoint(30, 20));
  SendMouse(w, QEvent::MouseMove, {15, 20}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(w.pos(), start + QPoint(35, 30));
  // The moves and the release that ends them belong to the move: the handler sees no click.
  SendMouse(w, QEvent::MouseButtonRelease, {15, 20}, Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(handler.moves.empty());
  EXPECT_TRUE(handler.ups.empty());

  // After the release, moves are the handler's again and the window stays put.
  const QPoint end = w.pos();
  SendMouse(w, QEvent::MouseMove, {50, 50}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(w.pos(), end);
  ASSERT_EQ(handler.moves.size(), 1u);
  EXPECT_EQ(handler.moves[0], QPoint(50, 50));
}

}  // namespace
}  // namespace tarsel::testing
