// `tarselctl sdk-server`: whether the running program shares the lighting with RGB programs
// (SdkServer and SdkPort in the window's settings file) and what its server is doing.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "control/command_result.h"

namespace tarsel {

// The running program, as far as sdk-server asks after it.
struct SdkServerProgram {
  // Whether the program runs (its control socket answers); none: it is taken not to.
  std::function<bool()> runs;
  // How long on and off wait for a running program to take the change (it watches the settings
  // file, so it takes it within moments).
  std::chrono::milliseconds wait{3000};
};

// args are the words after "sdk-server": on | off | status, each with an optional --port N
// (stored for on and off, looked at for status). statusFile is where the running program says
// what its server does; empty when no runtime folder is known. on and off store the setting, wait
// for a running program to take it, and then tell what its server does as status tells it.
CommandResult RunSdkServerCommand(const std::vector<std::string>& args,
                                  const std::filesystem::path& settingsFile,
                                  const std::filesystem::path& statusFile, std::ostream& out,
                                  const SdkServerProgram& program = {});

}  // namespace tarsel
