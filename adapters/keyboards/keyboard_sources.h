// Where keyboards come from, put together once for the program and tarselctl: real keyboards over
// hidapi first, then the simulator's sockets; and the watches that tell of their arrival and
// removal (udev's hidraw events, the simulator's socket folder).
#pragma once

#include <memory>
#include <vector>

#include "platform/device_change.h"
#include "platform/hid.h"

namespace tarsel {

std::unique_ptr<HidTransport> MakeKeyboardTransport();
std::vector<std::unique_ptr<DeviceChangeSource>> MakeKeyboardChangeSources();

}  // namespace tarsel
