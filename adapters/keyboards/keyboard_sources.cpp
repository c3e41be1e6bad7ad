/*
 * Builds the keyboard transport and its device-change watches. hidapi is added to the composite
 * before the simulator's socket transport, and the folder watch uses the folder that a fresh
 * SimSocketTransport reports.
 */
#include "keyboards/keyboard_sources.h"

#include "device/composite_hid_transport.h"
#include "hidapi_transport.h"
#include "posix/socket_folder_watch.h"
#include "sim_socket_transport.h"
#include "udev/udev_device_change_source.h"

namespace tarsel {

std::unique_ptr<HidTransport> MakeKeyboardTransport() {
  auto transport = std::make_unique<CompositeHidTransport>();
  transport->Add(std::make_unique<HidapiTransport>());
  transport->Add(std::make_unique<SimSocketTransport>());
  return transport;
}

std::vector<std::unique_ptr<DeviceChangeSource>> MakeKeyboardChangeSources() {
  std::vector<std::unique_ptr<DeviceChangeSource>> sources;
  sources.push_back(std::make_unique<UdevDeviceChangeSource>());
  // A temporary transport is made only to ask for its folder.
  sources.push_back(std::make_unique<SocketFolderWatch>(SimSocketTransport().Folder()));
  return sources;
}

}  // namespace tarsel
