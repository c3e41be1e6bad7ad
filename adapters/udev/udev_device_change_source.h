// Device-change source over a libudev monitor of hidraw nodes, reporting only the keyboard's.
#pragma once

#include "platform/device_change.h"
#include "posix/poll_thread.h"

namespace tarsel {

class UdevDeviceChangeSource final : public DeviceChangeSource {
 public:
  UdevDeviceChangeSource() = default;
  ~UdevDeviceChangeSource() override;
  UdevDeviceChangeSource(const UdevDeviceChangeSource&) = delete;
  UdevDeviceChangeSource& operator=(const UdevDeviceChangeSource&) = delete;

  bool Start(Handler handler) override;
  void Stop() override;

 private:
  PollThread thread_;
};

}  // namespace tarsel
