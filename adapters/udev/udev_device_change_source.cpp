/*
 * Watches udev's netlink feed for hidraw nodes and passes each event that ClassifyHidrawEvent
 * calls an arrival or removal to the handler as a DeviceChange. Start builds the udev context and
 * monitor, then gives the monitor's descriptor and a one-event reader to the PollThread; Stop and
 * the destructor end that thread.
 */
#include "udev_device_change_source.h"

#include <libudev.h>

#include <memory>
#include <utility>

#include "hidraw_filter.h"

namespace tarsel {

namespace {

// One deleter serves all three udev handle types by overload, so each unique_ptr releases its
// object with the matching unref call.
struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
};
using UdevPtr = std::unique_ptr<udev, UdevDeleter>;
using MonitorPtr = std::unique_ptr<udev_monitor, UdevDeleter>;
using DevicePtr = std::unique_ptr<udev_device, UdevDeleter>;

// Hands the keyboard's arrival or removal in the next pending udev event to handler.
void ReceiveEvent(udev_monitor* monitor, const DeviceChangeSource::Handler& handler) {
  DevicePtr device(udev_monitor_receive_device(monitor));
  if (!device) return;
  const char* action = udev_device_get_action(device.get());
  const char* devpath = udev_device_get_devpath(device.get());
  // An event lacking either string is dropped unclassified.
  if (action == nullptr || devpath == nullptr) return;
  switch (ClassifyHidrawEvent(action, devpath)) {
    case HidrawAction::Arrival:
      handler(DeviceChange::Arrival);
      break;
    case HidrawAction::Removal:
      handler(DeviceChange::Removal);
      break;
    case HidrawAction::Ignore:
      break;
  }
}

}  // namespace

UdevDeviceChangeSource::~UdevDeviceChangeSource() {
  Stop();
}

bool UdevDeviceChangeSource::Start(Handler handler) {
  // A second Start while running, or an empty handler, returns false and leaves the running
  // monitor untouched.
  if (thread_.Running() || !handler) return false;
  UdevPtr context(udev_new());
  if (!context) return false;
  MonitorPtr monitor(udev_monitor_new_from_netlink(context.get(), "udev"));
  if (!monitor) return false;
  // On any failure here the unique_ptrs unref the monitor and context as Start returns.
  if (udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "hidraw", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor.get()) < 0) {
    return false;
  }
  const int monitorFd = udev_monitor_get_fd(monitor.get());
  // The monitor and its context live as long as the thread's function does.
  auto watched =
      std::make_shared<std::pair<UdevPtr, MonitorPtr>>(std::move(context), std::move(monitor));
  return thread_.Start(monitorFd, [watched, handler = std::move(handler)] {
    ReceiveEvent(watched->second.get(), handler);
  });
}

void UdevDeviceChangeSource::Stop() {
  thread_.Stop();
}

}  // namespace tarsel
