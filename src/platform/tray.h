// Tray port: the notification-area icon that keeps a hidden window reachable.
//
// Mouse activity over the icon reaches the owner as WM_TRAY_NOTIFY (wParam 0, lParam 0x0203 for a
// left double-click, 0x0204 for a right press) through the MessageSink given to Add.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/geometry.h"
#include "platform/message_sink.h"

namespace tarsel {

inline constexpr intptr_t kTrayLeftDoubleClick = 0x0203;
inline constexpr intptr_t kTrayRightButtonDown = 0x0204;

// One entry of the tray's pop-up menu.
struct TrayMenuItem {
  std::u16string_view text;
  bool checkable = false;
  bool checked = false;
  bool enabled = true;  // a disabled item is shown greyed and cannot be chosen
};

class Tray {
 public:
  virtual ~Tray() = default;
  // False when the desktop has no tray host: a hidden window could then never come back.
  virtual bool IsAvailable() const = 0;
  // Shows the icon with its tip; returns false when it could not be added.
  [[nodiscard]] virtual bool Add(std::u16string_view tip, MessageSink& owner) = 0;
  // Changes the tip of an added icon; does nothing when there is none.
  virtual void SetTip(std::u16string_view tip) = 0;
  virtual void Remove() = 0;
  virtual void ShowBalloon(std::u16string_view title, std::u16string_view text) = 0;
  // Pops up the menu at the pointer; the index of the chosen item, nullopt when dismissed.
  virtual std::optional<std::size_t> RunMenu(std::span<const TrayMenuItem> items) = 0;
};

}  // namespace tarsel
