// Sharing the lighting with RGB programs (the SDK server), as the tray menu turns it on and off.
#pragma once

#include <optional>
#include <string>

namespace tarsel {

class SdkSharing {
 public:
  virtual ~SdkSharing() = default;
  // Whether the user has it on (the settings file's SdkServer).
  virtual bool On() const = 0;
  // Stores the choice and acts on it at once; the reason, in English, when it could not be
  // stored.
  virtual std::optional<std::string> SetOn(bool on) = 0;
};

}  // namespace tarsel
