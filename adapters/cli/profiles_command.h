// `tarselctl profiles` and the profile behind `tarselctl apply --profile NAME`, read from the
// same Configure folder the program's profile manager keeps.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/command_result.h"
#include "config/configuration.h"

namespace tarsel {

// args are the words after "profiles" ([--json]). Prints the profile names, one a line, in list
// order, or with --json their names and files. A missing Configure folder holds none; nothing is
// created.
CommandResult RunProfilesCommand(const std::vector<std::string>& args,
                                 const std::filesystem::path& dataFolder, std::ostream& out);

// Fills the live block (and the store, when the file holds one) from the named profile. Returns
// a one-line problem instead when there is no such profile, its file is not a profile (wrong
// size, or a setting out of range), or it is empty (made by New and never saved into: writing it
// would leave every key dead).
std::optional<std::string> LoadNamedProfile(const std::filesystem::path& dataFolder,
                                            std::string_view name, Configuration& config);

}  // namespace tarsel
