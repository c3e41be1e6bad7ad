// The running program's side of the control socket: carries out one tarselctl request on the
// keyboard it owns and answers as tarselctl itself would have (same codes, same messages).
// Runs on the UI thread, one request at a time.
#pragma once

#include <string>

#include "control/control_protocol.h"
#include "device/keyboard_owner.h"

namespace tarsel {

class ControlService {
 public:
  explicit ControlService(KeyboardOwner& owner) : owner_(owner) {}

  // The reply lines, ending in a result line. Watch is the server's own (it keeps the client);
  // here it only answers that watching started.
  std::string Serve(const ControlRequest& request);

 private:
  std::string Read(bool wholeConfiguration);
  std::string Set(const ControlRequest& request);
  std::string Apply(const ControlRequest& request);
  std::string Written(const WriteResult& result);

  KeyboardOwner& owner_;
};

}  // namespace tarsel
