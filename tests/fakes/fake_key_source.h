// A key source driven by the test: it remembers who holds the capture, and the test plays key
// events to that window as the real source would post them.
#pragma once

#include <cstdint>

#include "platform/key_source.h"
#include "platform/messages.h"

namespace tarsel::testing {

class FakeKeySource final : public KeySource {
 public:
  bool Install(MessageSink& sink, KeyCaptureMode mode) override {
    ++installs;
    if (!available) return false;
    sink_ = &sink;
    this->mode = mode;
    return true;
  }
  void Remove() override { sink_ = nullptr; }
  bool Installed() const { return sink_ != nullptr; }

  // Posts a key event that happened at the given millisecond; false when nothing captures.
  bool Post(uint8_t keyCode, bool release, KeyEventTime at, bool repeat = false) {
    if (!sink_) return false;
    sink_->Post(WM_HOOK_KEY, keyCode, HookKeyParam({release, repeat, at}));
    return true;
  }

  bool available = true;
  int installs = 0;
  KeyCaptureMode mode = KeyCaptureMode::PressesOnly;

 private:
  MessageSink* sink_ = nullptr;
};

}  // namespace tarsel::testing
