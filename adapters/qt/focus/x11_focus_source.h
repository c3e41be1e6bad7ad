// The focus source on X11 (and for X11 programs under XWayland): the window manager's
// _NET_ACTIVE_WINDOW on the root window, told by property-change events read on the UI thread;
// the application is the executable of the window's _NET_WM_PID, else its WM_CLASS.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/focus_source.h"

class QSocketNotifier;
struct xcb_connection_t;

namespace tarsel {

class X11FocusSource final : public FocusSource {
 public:
  X11FocusSource();
  ~X11FocusSource() override;
  X11FocusSource(const X11FocusSource&) = delete;
  X11FocusSource& operator=(const X11FocusSource&) = delete;

  bool Start(std::function<void(const FocusedApp&)> onFocus) override;
  void Stop() override;
  std::u16string WhyUnavailable(bool chinese) const override;

 private:
  enum class Why : uint8_t { None, NoDisplay, NoActiveWindow, Lost };
  struct Connection;

  void ReadEvents();
  void Tell();

  std::unique_ptr<Connection> x_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void(const FocusedApp&)> onFocus_;
  Why why_ = Why::None;
  uint32_t lastWindow_ = 0;
};

// WM_CLASS as stored: the instance and class names, each ended by a NUL.
std::vector<std::string> ParseWmClass(std::string_view value);

}  // namespace tarsel
