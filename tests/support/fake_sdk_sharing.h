// Sharing the lighting with RGB programs as the tray sees it, without a server: the choice, and a
// refusal to store it when a test says so.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/sdk_sharing.h"

namespace tarsel::testing {

class FakeSdkSharing final : public SdkSharing {
 public:
  bool On() const override { return on; }
  std::optional<std::string> SetOn(bool value) override {
    requests.push_back(value);
    if (refusal) return refusal;
    on = value;
    return std::nullopt;
  }

  bool on = false;
  std::optional<std::string> refusal;  // set: SetOn stores nothing and says this
  std::vector<bool> requests;
};

}  // namespace tarsel::testing
