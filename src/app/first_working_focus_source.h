// Several focus sources tried in order, the first that starts being the one used (KWin's on a
// Plasma Wayland session, which sees every window, before the X11 one, which sees only X11
// programs there).
#pragma once

#include <vector>

#include "platform/focus_source.h"

namespace tarsel {

class FirstWorkingFocusSource final : public FocusSource {
 public:
  explicit FirstWorkingFocusSource(std::vector<FocusSource*> sources)
      : sources_(std::move(sources)) {}
  bool Start(std::function<void(const FocusedApp&)> onFocus) override {
    Stop();
    for (FocusSource* source : sources_) {
      if (source->Start(onFocus)) {
        started_ = source;
        return true;
      }
    }
    return false;
  }
  void Stop() override {
    if (started_) started_->Stop();
    started_ = nullptr;
  }
  // Why the last one tried did not start: the most general of them goes last.
  std::u16string WhyUnavailable(bool chinese) const override {
    if (started_ || sources_.empty()) return u"";
    return sources_.back()->WhyUnavailable(chinese);
  }

 private:
  std::vector<FocusSource*> sources_;
  FocusSource* started_ = nullptr;
};

}  // namespace tarsel
