// The one clock of the tests: it moves only when the test moves it, and pauses move it by their
// length instead of sleeping. Whoever must see the pauses (a journal, a stand-in for the listener)
// is told of each one after time has moved on by it, on the pausing thread.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <utility>

#include "platform/clock.h"

namespace tarsel::testing {

class VirtualClock final : public Clock {
 public:
  using PauseObserver = std::function<void(std::chrono::milliseconds)>;

  VirtualClock() = default;
  explicit VirtualClock(PauseObserver onPause) : onPause_(std::move(onPause)) {}

  void Sleep(std::chrono::milliseconds duration) override {
    {
      std::lock_guard lock(mutex_);
      now_ += duration;
    }
    if (onPause_) onPause_(duration);
  }
  std::chrono::steady_clock::time_point Now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void Advance(std::chrono::microseconds duration) {
    std::lock_guard lock(mutex_);
    now_ += duration;
  }

 private:
  const PauseObserver onPause_;
  std::mutex mutex_;
  std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
};

}  // namespace tarsel::testing
