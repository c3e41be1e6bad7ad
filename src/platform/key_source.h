// Key source port: captured key events for a window that records keys.
//
// While installed, each key event reaching the application becomes WM_HOOK_KEY posted to the sink:
// wParam the Windows virtual-key code (0..255, left and right modifiers kept apart), lParam as
// HookKeyParam builds it: bit 31 set for a release, bit 30 for a repeated press of a key already
// held, and the time the event happened. Since the message may wait in a queue behind a busy UI
// thread, the time travels with it: whoever measures time between key events reads it from there.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/message_sink.h"

namespace tarsel {

enum class KeyCaptureMode : uint8_t {
  PressesOnly = 0,         // one message per press, none for releases
  PressesAndReleases = 1,  // a message for every press and every release
};

static_assert(sizeof(intptr_t) >= 8, "the event time rides in the upper half of lParam");

inline constexpr intptr_t kKeyReleasedFlag = intptr_t{1} << 31;
inline constexpr intptr_t kKeyRepeatFlag = intptr_t{1} << 30;
// Set when bits 32..62 carry the event's time.
inline constexpr intptr_t kKeyTimeFlag = intptr_t{1} << 29;

// Key event times: milliseconds of the steady clock, modulo 2^31 (about 24 days), so that they fit
// beside the flags. Differences between two times are taken modulo the same amount.
using KeyEventTime = uint32_t;
inline constexpr uint32_t kKeyEventTimeMask = 0x7FFF'FFFF;

inline KeyEventTime KeyEventTimeOf(std::chrono::steady_clock::time_point when) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch());
  return KeyEventTime(uint64_t(ms.count()) & kKeyEventTimeMask);
}

// Milliseconds from earlier to later, for times within 24 days of each other.
inline uint32_t KeyEventTimeBetween(KeyEventTime earlier, KeyEventTime later) {
  return (later - earlier) & kKeyEventTimeMask;
}

struct HookKeyEvent {
  bool release = false;
  bool repeat = false;
  std::optional<KeyEventTime> time;  // absent when the source could not tell
};

inline intptr_t HookKeyParam(const HookKeyEvent& event) {
  intptr_t lParam = 0;
  if (event.release) lParam |= kKeyReleasedFlag;
  if (event.repeat) lParam |= kKeyRepeatFlag;
  if (event.time) {
    lParam |= kKeyTimeFlag;
    lParam |= intptr_t(*event.time & kKeyEventTimeMask) << 32;
  }
  return lParam;
}

inline HookKeyEvent ParseHookKeyParam(intptr_t lParam) {
  HookKeyEvent event;
  event.release = (lParam & kKeyReleasedFlag) != 0;
  event.repeat = (lParam & kKeyRepeatFlag) != 0;
  if (lParam & kKeyTimeFlag)
    event.time = KeyEventTime((uint64_t(lParam) >> 32) & kKeyEventTimeMask);
  return event;
}

class KeySource {
 public:
  virtual ~KeySource() = default;
  // True when capture started. At most one window holds the capture.
  [[nodiscard]] virtual bool Install(MessageSink& sink, KeyCaptureMode mode) = 0;
  virtual void Remove() = 0;
};

}  // namespace tarsel
