#include "qt/program/session_bus_warm_up.h"

#include <QDBusConnection>

namespace tarsel {

std::jthread StartSessionBusWarmUp() {
  // The toolkit keeps one session-bus connection for the process, made by whoever asks first.
  return std::jthread([] { (void)QDBusConnection::sessionBus().isConnected(); });
}

}  // namespace tarsel
