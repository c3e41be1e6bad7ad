// Focus source port: which application's window has the keyboard focus on the desktop, told each
// time it changes.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tarsel {

// The application of the focused window: the executable of its process when that is known, else
// its window's class names (instance and class).
struct FocusedApp {
  std::filesystem::path executable;
  std::vector<std::string> classNames;
  bool ownWindow = false;  // a window of this program
  friend bool operator==(const FocusedApp&, const FocusedApp&) = default;
};

class FocusSource {
 public:
  virtual ~FocusSource() = default;
  // Starts telling onFocus (on the UI thread) of every change of the focused window, the first
  // time with the window focused now when there is one. False when this desktop offers no way
  // to follow the focus; why() then says so.
  [[nodiscard]] virtual bool Start(std::function<void(const FocusedApp&)> onFocus) = 0;
  virtual void Stop() = 0;
  // Why the focus cannot be followed here, in English and Chinese; empty when it can.
  virtual std::u16string WhyUnavailable(bool chinese) const = 0;
};

}  // namespace tarsel
