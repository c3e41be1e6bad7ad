// A focus source the test drives: it tells the window of whatever focus the test gives it.
#pragma once

#include <functional>
#include <string>

#include "platform/focus_source.h"

namespace tarsel::testing {

class FakeFocusSource final : public FocusSource {
 public:
  bool Start(std::function<void(const FocusedApp&)> onFocus) override {
    if (!available) return false;
    this->onFocus = std::move(onFocus);
    return true;
  }
  void Stop() override { onFocus = nullptr; }
  std::u16string WhyUnavailable(bool chinese) const override {
    return available ? u"" : (chinese ? u"（无焦点来源）" : u" (no focus source)");
  }
  void Focus(const FocusedApp& app) {
    if (onFocus) onFocus(app);
  }

  bool available = true;
  std::function<void(const FocusedApp&)> onFocus;
};

}  // namespace tarsel::testing
