/*
 * Follows the focused window on an X11 display by watching the root window's _NET_ACTIVE_WINDOW
 * property. Start opens an xcb connection and finds the screen's root. It requires the window
 * manager to list _NET_ACTIVE_WINDOW in _NET_SUPPORTED, subscribes to property changes on the
 * root, and watches the connection's socket with a QSocketNotifier. ReadEvents drains events and
 * calls Tell whenever the active-window property changed. Tell reads the window's pid, resolves it
 * to an executable through /proc or falls back to WM_CLASS, and calls the callback. Stop drops the
 * notifier before the connection. A lost connection is recorded so WhyUnavailable can explain it.
 */
#include "qt/focus/x11_focus_source.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <QSocketNotifier>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace tarsel {

namespace {

// xcb's replies and events are malloc'ed, and freed with free().
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

struct Disconnect {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// Passes only_if_exists = 0, so the server creates the atom if needed. Returns XCB_ATOM_NONE when
// no reply arrives.
xcb_atom_t Atom(xcb_connection_t* c, std::string_view name) {
  const XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A property's value as bytes (at most 64 KiB); nothing when the window has no such property.
std::optional<std::string> Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                    xcb_atom_t type) {
  // The length is counted in 32-bit units: 16384 × 4 = 65536 bytes. A property of another type
  // comes back with no bytes, which Cardinal then treats as absent.
  const XcbPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 16384), nullptr));
  if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
  const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
  const int length = xcb_get_property_value_length(reply.get());
  return std::string(data, data + std::max(length, 0));
}

// Takes the first four bytes in host byte order. Values shorter than four bytes, including empty
// ones, give nullopt.
std::optional<uint32_t> Cardinal(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                 xcb_atom_t type) {
  const std::optional<std::string> value = Property(c, window, property, type);
  if (!value || value->size() < 4) return std::nullopt;
  uint32_t number = 0;
  std::copy_n(value->data(), 4, reinterpret_cast<char*>(&number));
  return number;
}

}  // namespace

// Owns the xcb connection through Disconnect, so resetting x_ closes it. The root and both atoms
// are cached by Start.
struct X11FocusSource::Connection {
  std::unique_ptr<xcb_connection_t, Disconnect> c;
  xcb_window_t root = XCB_NONE;
  xcb_atom_t activeWindow = XCB_ATOM_NONE;
  xcb_atom_t wmPid = XCB_ATOM_NONE;
};

// For example, "xterm\0XTerm\0" gives {"xterm", "XTerm"}. Empty pieces are skipped, and a last
// piece without a closing NUL is still kept.
std::vector<std::string> ParseWmClass(std::string_view value) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < value.size()) {
    std::size_t end = value.find('\0', start);
    if (end == std::string_view::npos) end = value.size();
    if (end > start) names.emplace_back(value.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

X11FocusSource::X11FocusSource() = default;

X11FocusSource::~X11FocusSource() {
  Stop();
}

bool X11FocusSource::Start(std::function<void(const FocusedApp&)> onFocus) {
  Stop();
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    why_ = Why::NoDisplay;
    return false;
  }
  auto x = std::make_unique<Connection>();
  int screenNumber = 0;
  // A null display name makes xcb read DISPLAY itself. That is why the variable was checked above.
  // screenNumber receives the default screen.
  x->c.reset(xcb_connect(nullptr, &screenNumber));
  if (!x->c || xcb_connection_has_error(x->c.get())) {
    why_ = Why::NoDisplay;
    return false;
  }
  xcb_connection_t* c = x->c.get();
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Walks the roots to the default screen. If there are fewer screens than that number, Start
  // gives up.
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) {
    why_ = Why::NoDisplay;
    return false;
  }
  x->root = screens.data->root;
  x->activeWindow = Atom(c, "_NET_ACTIVE_WINDOW");
  x->wmPid = Atom(c, "_NET_WM_PID");
  // Only a window manager that says it keeps _NET_ACTIVE_WINDOW can be followed.
  const xcb_atom_t supported = Atom(c, "_NET_SUPPORTED");
  const std::optional<std::string> atoms = Property(c, x->root, supported, XCB_ATOM_ATOM);
  bool keepsActive = false;
  // i + 4 <= size ignores a trailing partial atom. An absent _NET_SUPPORTED leaves keepsActive
  // false.
  for (std::size_t i = 0; atoms && i + 4 <= atoms->size(); i += 4) {
    xcb_atom_t atom = XCB_ATOM_NONE;
    std::copy_n(atoms->data() + i, 4, reinterpret_cast<char*>(&atom));
    keepsActive = keepsActive || atom == x->activeWindow;
  }
  if (!keepsActive || x->activeWindow == XCB_ATOM_NONE) {
    why_ = Why::NoActiveWindow;
    return false;
  }
  // Told of every change of the root's properties; nothing is polled.
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  // Without this selection on the root, no PropertyNotify would ever arrive. The flush sends the
  // request at once rather than waiting for the next round trip.
  xcb_change_window_attributes(c, x->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);
  x_ = std::move(x);
  onFocus_ = std::move(onFocus);
  why_ = Why::None;
  // Reset so the window focused at start is always reported, even if it is the same one as before
  // a Stop.
  lastWindow_ = 0;
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
  // Capturing this is sound only while notifier_ lives, and Stop destroys it first.
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { ReadEvents(); });
  Tell();  // the window focused now
  return true;
}

// The notifier is released before the connection, so no activation can reach a closed descriptor.
void X11FocusSource::Stop() {
  notifier_.reset();
  x_.reset();
  onFocus_ = nullptr;
}

void X11FocusSource::ReadEvents() {
  if (!x_) return;
  xcb_connection_t* c = x_->c.get();
  // Events may also have been read into xcb's queue while Tell waited for its replies; those
  // would never wake the notifier, so the queue is drained after each round.
  bool changed = false;
  auto drain = [&](auto next) {
    while (XcbPtr<xcb_generic_event_t> event{next(c)}) {
      // The 0x7F mask clears the bit that marks an event sent by another client.
      if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) continue;
      const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
      changed = changed || notify->atom == x_->activeWindow;
    }
  };
  drain(xcb_poll_for_event);
  // x_ is checked again because onFocus_ may call Stop from inside Tell.
  while (changed && x_) {
    changed = false;
    Tell();
    if (x_) drain(xcb_poll_for_queued_event);
  }
  // The check on x_ comes first, so c is still owned by a live connection when it is tested.
  if (x_ && xcb_connection_has_error(c)) {
    // The display went away: nothing more will come.
    Stop();
    why_ = Why::Lost;
  }
}

// Requires x_ to be non-null; its only callers are Start and ReadEvents, which ensure it.
void X11FocusSource::Tell() {
  xcb_connection_t* c = x_->c.get();
  const std::optional<uint32_t> window = Cardinal(c, x_->root, x_->activeWindow, XCB_ATOM_WINDOW);
  // No window (the desktop) or the same one again: nothing changed for the keyboard.
  if (!window || *window == XCB_NONE || *window == lastWindow_) return;
  // Set before the lookups, so a window whose pid or class cannot be read is still not reported
  // twice.
  lastWindow_ = *window;
  FocusedApp app;
  if (const std::optional<uint32_t> pid = Cardinal(c, *window, x_->wmPid, XCB_ATOM_CARDINAL)) {
    app.ownWindow = static_cast<pid_t>(*pid) == ::getpid();
    std::error_code error;
    const std::filesystem::path exe =
        std::filesystem::read_symlink("/proc/" + std::to_string(*pid) + "/exe", error);
    if (!error) app.executable = exe;
  }
  if (app.executable.empty()) {
    // WM_CLASS is read only when no executable was found.
    if (const std::optional<std::string> names =
            Property(c, *window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)) {
      app.classNames = ParseWmClass(*names);
    }
  }
  if (onFocus_) onFocus_(app);
}

std::u16string X11FocusSource::WhyUnavailable(bool chinese) const {
  switch (why_) {
    case Why::None:
      return u"";
    case Why::NoDisplay:
      return chinese ? u"（需要 X11 显示：此桌面既无 X11 也无 XWayland）"
                     : u" (needs an X11 display: this desktop has neither X11 nor XWayland)";
    case Why::NoActiveWindow:
      return chinese ? u"（窗口管理器未告知活动窗口）"
                     : u" (the window manager does not tell which window is active)";
    case Why::Lost:
      return chinese ? u"（与 X11 显示的连接已断开）"
                     : u" (the connection to the X11 display was lost)";
  }
  return u"";
}

}  // namespace tarsel
