// What a desktop gives a tray program, seen from the benchmark's side of a private X server: a
// system tray that docks icons (the freedesktop.org protocol), pointer clicks through XTEST, and
// the window manager's close request sent to a window.
#pragma once

#include <QPoint>
#include <QRect>
#include <memory>
#include <optional>

namespace tarsel::bench {

class XDesktop {
 public:
  XDesktop();
  ~XDesktop();
  XDesktop(const XDesktop&) = delete;
  XDesktop& operator=(const XDesktop&) = delete;

  // False without a display, XTEST or the tray's selection.
  bool Ready() const;
  // Handles what the X server sent: docks the icons asked for. Call it while waiting.
  void Pump();
  // Centre of the most recently docked icon on the screen, once one was docked.
  std::optional<QPoint> IconCentre() const;
  void Click(QPoint screenPoint);
  // Moves the pointer to screenPoint, as a user's hand does before a click.
  void MovePointer(QPoint screenPoint);
  // Asks the topmost window over the centre of rect (a window's picture on the screen) to close,
  // as a window manager's close button does; false when there is none.
  bool CloseWindowAt(QRect rect);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tarsel::bench
