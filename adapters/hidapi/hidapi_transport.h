// HID transport over hidapi's hidraw backend: the real keyboard.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/hid.h"
#include "posix/keyboard_lock_file.h"

namespace tarsel {

class HidNodeSystem;

// Lists every hidraw interface once, its path decorated with the markers the device link looks
// for (see interface_path.h). Reports read from an interface always start with the report id:
// interfaces without numbered reports get a 0 in front, as the keyboard's pages expect.
class HidapiTransport final : public HidTransport {
 public:
  HidapiTransport();
  // Over other nodes than the machine's (tests).
  explicit HidapiTransport(std::unique_ptr<HidNodeSystem> system);
  ~HidapiTransport() override;

  std::vector<HidInterfaceInfo> Enumerate() override;
  // Opens for the role the path's markers suggest.
  std::unique_ptr<HidDevice> Open(const std::string& path) override;
  std::unique_ptr<HidDevice> OpenFor(const std::string& path, HidRole role) override;
  HidOpenProblem DiagnoseOpen(const std::string& path) override;

 private:
  const std::unique_ptr<HidNodeSystem> system_;
  LockFailures lockFailures_;
};

}  // namespace tarsel
