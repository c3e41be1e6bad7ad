// Message sinks for tests: one that keeps every message it is told, one that drops them.
#pragma once

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/key_source.h"
#include "platform/message_sink.h"
#include "platform/messages.h"

namespace tarsel::testing {

// Every message, queued (posted) or handled at once (sent), in the order told; Send answers 0.
class RecordingSink final : public MessageSink {
 public:
  using Message = std::tuple<uint32_t, uintptr_t, intptr_t>;

  void Post(uint32_t m, uintptr_t w, intptr_t l) override { messages.emplace_back(m, w, l); }
  intptr_t Send(uint32_t m, uintptr_t w, intptr_t l) override {
    messages.emplace_back(m, w, l);
    ++sent;
    return 0;
  }

  // The keys among the messages (WM_HOOK_KEY): virtual-key code and whether it was a release.
  std::vector<std::pair<int, bool>> HookKeys() const {
    std::vector<std::pair<int, bool>> keys;
    for (const auto& [message, wParam, lParam] : messages) {
      if (message == WM_HOOK_KEY) {
        keys.emplace_back(static_cast<int>(wParam), ParseHookKeyParam(lParam).release);
      }
    }
    return keys;
  }

  std::vector<Message> messages;
  int sent = 0;  // how many of the messages were sent rather than posted
};

// For code that needs a sink whose messages the test does not look at.
class NullSink final : public MessageSink {
 public:
  void Post(uint32_t, uintptr_t, intptr_t) override {}
  intptr_t Send(uint32_t, uintptr_t, intptr_t) override { return 0; }
};

}  // namespace tarsel::testing
