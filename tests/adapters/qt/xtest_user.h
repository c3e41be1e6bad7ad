// The user at a private X server, for tests that drive the real program from outside: pointer and
// keyboard through XTEST, windows found by their titles, keys of the keyboard picture by code.
#pragma once

#include <QPoint>
#include <QThread>
#include <cstdint>
#include <optional>
#include <string>

#include "config/key_rects.h"
#include "config/key_table.h"

// Last: the X headers define macros that clash with names in the headers above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tarsel::testing {

class User {
 public:
  User() : display_(XOpenDisplay(nullptr)) {}
  ~User() {
    if (display_) XCloseDisplay(display_);
  }
  User(const User&) = delete;
  User& operator=(const User&) = delete;

  bool Ready() const {
    int event = 0, error = 0, major = 0, minor = 0;
    return display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
  }
  void Click(QPoint p) {
    MoveTo(p);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    Sync();
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    Sync();
  }
  void MoveTo(QPoint p) {
    XTestFakeMotionEvent(display_, -1, p.x(), p.y(), CurrentTime);
    Sync();
  }
  void Key(KeySym sym, bool shift = false) {
    const KeyCode code = XKeysymToKeycode(display_, sym);
    const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(display_, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
    Sync();
  }
  // Types text of printable ASCII characters, with Shift where the layout needs it.
  void Type(const std::string& text) {
    for (char c : text) {
      const KeySym sym = static_cast<KeySym>(static_cast<unsigned char>(c));
      const KeyCode code = XKeysymToKeycode(display_, sym);
      const bool shift = XkbKeycodeToKeysym(display_, code, 0, 0) != sym;
      Key(sym, shift);
    }
  }

  // The centre of a shown top-level window whose title begins with prefix (the toolkit may add
  // the program's name to a title).
  std::optional<QPoint> WindowNamed(const std::string& prefix) {
    Window root = DefaultRootWindow(display_), parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<QPoint> found;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display_, children[i], &attributes) ||
          attributes.map_state != IsViewable) {
        continue;
      }
      if (Title(children[i]).rfind(prefix, 0) == 0) {
        found = QPoint(attributes.x + attributes.width / 2, attributes.y + attributes.height / 2);
      }
    }
    if (children) XFree(children);
    return found;
  }

 private:
  std::string Title(Window window) {
    const Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display_, window, name, 0, 1024, False, utf8, &type, &format, &items,
                           &left, &data) == Success &&
        data) {
      title.assign(reinterpret_cast<const char*>(data), items);
    }
    if (data) XFree(data);
    return title;
  }
  void Sync() {
    XSync(display_, False);
    QThread::msleep(60);
  }
  Display* display_;
};

inline std::size_t KeyIndexOf(uint8_t keyCode) {
  for (std::size_t k = 0; k < kKeyCount; ++k) {
    if (KeyTable[k].defaultKeyCode == keyCode) return k;
  }
  return 0;
}

// The centre of a key of the main window's keyboard picture, the window's top-left at window.
inline QPoint KeyCentre(QPoint window, uint8_t keyCode) {
  const Rect r = kKeyRects[KeyIndexOf(keyCode)].rect;
  return window + QPoint(kKeyPictureOrigin.x + (r.left + r.right) / 2,
                         kKeyPictureOrigin.y + (r.top + r.bottom) / 2);
}

}  // namespace tarsel::testing
