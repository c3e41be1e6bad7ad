// The "press", "unplug" and "plug" subcommands: requests to the simulator serving in a folder,
// over its control socket.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarsel {

// Each returns an error text, or nullopt once a simulator confirmed.
std::optional<std::string> PressOnRunningSimulator(const std::string& folder, uint8_t keyCode);
// Unplugs (plug false) or plugs in again the USB simulator serving in folder.
std::optional<std::string> PlugRunningSimulator(const std::string& folder, bool plug);

}  // namespace tarsel
