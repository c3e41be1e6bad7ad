/*
 * Stands in for a desktop's system tray and for a user's hand on the X server the benchmark
 * drives. The constructor opens the display and maps a 24-pixel window in the screen's
 * bottom-right corner. It claims the default screen's tray selection for that window and announces
 * it to running clients with a MANAGER message. Ready then checks that the claim held and that
 * XTEST is present. Pump must be called while waiting: it docks each icon that asks and records
 * its centre for IconCentre. Click and MovePointer fake pointer input through XTEST, and
 * CloseWindowAt sends a window the close request.
 */
#include "x_desktop.h"

#include <string>

// Last: the X headers define macros that clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace tarsel::bench {

namespace {

constexpr int kIconSize = 24;
// Compared with data.l[1] of a tray opcode message, where the protocol puts the opcode; data.l[2]
// carries the icon's window.
constexpr long kRequestDock = 0;  // SYSTEM_TRAY_REQUEST_DOCK

}  // namespace

struct XDesktop::State {
  Display* display = nullptr;
  Window tray = 0;
  Atom opcode = 0;
  // True only when the owner read back is the tray window; while another tray holds the selection,
  // Ready stays false.
  bool owner = false;
  std::optional<QPoint> iconCentre;
  QPoint trayAt;
};

XDesktop::XDesktop() : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.display = XOpenDisplay(nullptr);
  if (!s.display) return;
  const int screen = DefaultScreen(s.display);
  const Window root = RootWindow(s.display, screen);
  // In the bottom-right corner, away from where the windows open.
  s.trayAt = QPoint(DisplayWidth(s.display, screen) - kIconSize,
                    DisplayHeight(s.display, screen) - kIconSize);
  s.tray = XCreateSimpleWindow(s.display, root, s.trayAt.x(), s.trayAt.y(), kIconSize, kIconSize, 0,
                               0, 0);
  XMapWindow(s.display, s.tray);
  const std::string selectionName = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
  const Atom selection = XInternAtom(s.display, selectionName.c_str(), False);
  s.opcode = XInternAtom(s.display, "_NET_SYSTEM_TRAY_OPCODE", False);
  XSetSelectionOwner(s.display, selection, s.tray, CurrentTime);
  // XSetSelectionOwner reports no failure itself, so the owner is read back to learn whether the
  // claim took.
  s.owner = XGetSelectionOwner(s.display, selection) == s.tray;
  // Tells programs already running that a tray is there.
  XEvent manager{};
  manager.xclient.type = ClientMessage;
  manager.xclient.window = root;
  manager.xclient.message_type = XInternAtom(s.display, "MANAGER", False);
  manager.xclient.format = 32;
  manager.xclient.data.l[0] = CurrentTime;
  manager.xclient.data.l[1] = static_cast<long>(selection);
  manager.xclient.data.l[2] = static_cast<long>(s.tray);
  XSendEvent(s.display, root, False, StructureNotifyMask, &manager);
  XSync(s.display, False);
}

XDesktop::~XDesktop() {
  if (state_->display) XCloseDisplay(state_->display);
}

bool XDesktop::Ready() const {
  int event = 0, error = 0, major = 0, minor = 0;
  return state_->display && state_->owner &&
         XTestQueryExtension(state_->display, &event, &error, &major, &minor);
}

void XDesktop::Pump() {
  State& s = *state_;
  if (!s.display) return;
  while (XPending(s.display) > 0) {
    XEvent e{};
    XNextEvent(s.display, &e);
    if (e.type != ClientMessage || e.xclient.message_type != s.opcode ||
        e.xclient.data.l[1] != kRequestDock) {
      continue;
    }
    const auto icon = static_cast<Window>(e.xclient.data.l[2]);
    XReparentWindow(s.display, icon, s.tray, 0, 0);
    XResizeWindow(s.display, icon, kIconSize, kIconSize);
    XMapRaised(s.display, icon);
    XSync(s.display, False);
    // Every icon is placed at 0,0 of the tray window, so the centre is fixed: on a 1024x768
    // screen, trayAt (1000, 744) plus (12, 12) gives (1012, 756).
    s.iconCentre = s.trayAt + QPoint(kIconSize / 2, kIconSize / 2);
  }
}

std::optional<QPoint> XDesktop::IconCentre() const {
  return state_->iconCentre;
}

// Presses and releases button 1 at p; screen -1 means the pointer's current screen, and XSync
// makes the events reach the server before returning.
void XDesktop::Click(QPoint p) {
  Display* d = state_->display;
  XTestFakeMotionEvent(d, -1, p.x(), p.y(), CurrentTime);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XSync(d, False);
}

void XDesktop::MovePointer(QPoint p) {
  Display* d = state_->display;
  XTestFakeMotionEvent(d, -1, p.x(), p.y(), CurrentTime);
  XSync(d, False);
}

bool XDesktop::CloseWindowAt(QRect rect) {
  Display* d = state_->display;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // Only the root's direct children are compared, listed bottom to top in stacking order.
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return false;
  Window found = 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    // The last match is the topmost window.
    if (QRect(a.x, a.y, a.width, a.height).contains(rect.center())) found = children[i];
  }
  if (children) XFree(children);
  if (!found) return false;
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = found;
  close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  // With NoEventMask the message goes to the client that created the window.
  XSendEvent(d, found, False, NoEventMask, &close);
  XSync(d, False);
  return true;
}

}  // namespace tarsel::bench
