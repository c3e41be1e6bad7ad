// A clock that moves only when the test moves it; pauses move it by their length.
#pragma once

#include <chrono>

#include "platform/clock.h"

namespace tarsel::testing {

class VirtualClock final : public Clock {
 public:
  void Sleep(std::chrono::milliseconds duration) override { now_ += duration; }
  std::chrono::steady_clock::time_point Now() override { return now_; }
  void Advance(std::chrono::microseconds duration) { now_ += duration; }

 private:
  std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
};

}  // namespace tarsel::testing
