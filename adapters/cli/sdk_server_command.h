// `tarselctl sdk-server`: whether the running program shares the lighting with RGB programs
// (SdkServer and SdkPort in the window's settings file) and what its server is doing.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "control/command_result.h"

namespace tarsel {

// args are the words after "sdk-server": on | off | status, each with an optional --port N
// (stored for on and off, looked at for status). statusFile is where the running program says
// what its server does; empty when no runtime folder is known.
CommandResult RunSdkServerCommand(const std::vector<std::string>& args,
                                  const std::filesystem::path& settingsFile,
                                  const std::filesystem::path& statusFile, std::ostream& out);

}  // namespace tarsel
