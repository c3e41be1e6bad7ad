// A key source without a keyboard: the test presses and releases keys by their virtual-key codes
// and the installed window receives WM_HOOK_KEY as the real source would send it.
#pragma once

#include <cstdint>

#include "platform/key_source.h"
#include "platform/messages.h"

namespace tarsel::testing {

class FakeKeySource final : public KeySource {
 public:
  bool Install(MessageSink& sink, KeyCaptureMode mode) override {
    ++installs;
    if (!works) return false;
    sink_ = &sink;
    this->mode = mode;
    return true;
  }
  void Remove() override {
    ++removals;
    sink_ = nullptr;
  }

  bool Installed() const { return sink_ != nullptr; }
  // Sent, not posted, so that the window has handled the key when the call returns.
  void Press(uint8_t keyCode) {
    if (sink_) sink_->Send(WM_HOOK_KEY, keyCode, 0);
  }
  void Release(uint8_t keyCode) {
    if (sink_ && mode == KeyCaptureMode::PressesAndReleases) {
      sink_->Send(WM_HOOK_KEY, keyCode, kKeyReleasedFlag);
    }
  }

  // A key event that happened at the given millisecond, posted as the real source posts it (the
  // window handles it when its queue is pumped); false when nothing captures.
  bool PostAt(uint8_t keyCode, bool release, KeyEventTime at, bool repeat = false) {
    if (!sink_) return false;
    sink_->Post(WM_HOOK_KEY, keyCode, HookKeyParam({release, repeat, at}));
    return true;
  }

  bool works = true;  // false: Install fails, as when no capture is possible
  KeyCaptureMode mode = KeyCaptureMode::PressesOnly;
  int installs = 0;
  int removals = 0;

 private:
  MessageSink* sink_ = nullptr;
};

}  // namespace tarsel::testing
