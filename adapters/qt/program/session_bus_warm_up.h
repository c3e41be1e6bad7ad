// Connects to the session bus on a worker thread while start-up goes on. The tray's check asks
// the bus whether a status-notifier host runs; without a bus D-Bus first tries to start one, and
// either way the answer is kept, so the check before the first frame no longer waits for it.
#pragma once

#include <thread>

namespace tarsel {

// Call once the QApplication exists; the thread is joined when the result goes away.
std::jthread StartSessionBusWarmUp();

}  // namespace tarsel
