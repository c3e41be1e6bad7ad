// What the running program's SDK server is doing, kept in a small file in the user's runtime
// folder so that `tarselctl sdk-server status` can tell (a port in use, say) without asking.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/file_status.h"

namespace tarsel::rgbsdk {

enum class SdkServerState : uint8_t {
  Listening,
  PortInUse,  // another program listens on the port; nothing else changed
  Failed,     // see message
};

struct SdkServerStatus {
  SdkServerState state = SdkServerState::Listening;
  uint16_t port = 0;
  long pid = 0;         // the program's process
  std::string message;  // the system's words when not listening
  friend bool operator==(const SdkServerStatus&, const SdkServerStatus&) = default;
};

// "tarsel/sdk-server.status" in the runtime folder.
std::filesystem::path SdkServerStatusFile(const std::filesystem::path& runtimeFolder);

// One line: "listening PORT PID", "port-in-use PORT PID MESSAGE" or "failed PORT PID MESSAGE".
std::string EncodeSdkServerStatus(const SdkServerStatus& status);
std::optional<SdkServerStatus> ParseSdkServerStatus(std::string_view text);

[[nodiscard]] FileStatus WriteSdkServerStatus(const std::filesystem::path& file,
                                              const SdkServerStatus& status);
std::optional<SdkServerStatus> ReadSdkServerStatus(const std::filesystem::path& file);

}  // namespace tarsel::rgbsdk
