// What the SDK server's thread hands to the side that owns the keyboard. Called on the server
// thread; an implementation must not block there (it posts to its own thread and returns).
#pragma once

#include <cstdint>
#include <vector>

#include "rgbsdk/requests.h"

namespace tarsel::rgbsdk {

class SdkLightingPort {
 public:
  virtual ~SdkLightingPort() = default;
  // Lighting requests of one client, in the order it sent them.
  virtual void Requests(std::vector<LightingRequest> requests) = 0;
  // A client asks for the controller: publish a fresh snapshot that serves this ticket (tickets
  // only grow; serving one serves every lower one too).
  virtual void RefreshController(uint64_t ticket) = 0;
};

}  // namespace tarsel::rgbsdk
