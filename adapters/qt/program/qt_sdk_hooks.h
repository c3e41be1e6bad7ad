// What the SDK service needs from the running program's event loop and tray: tasks posted to the
// UI thread from the server's thread, timers, the tray balloon, and where its files are.
#pragma once

#include <filesystem>

#include "platform/tray.h"
#include "sdkserver/sdk_service.h"

namespace tarsel {

// tray must outlive the service. runtimeFolder ($XDG_RUNTIME_DIR) holds the status file that
// `tarselctl sdk-server status` reads; empty: none is kept.
SdkServiceHooks QtSdkServiceHooks(Tray& tray, const std::filesystem::path& settingsFile,
                                  const std::filesystem::path& runtimeFolder, bool chinese);

}  // namespace tarsel
