// The user's base folders for data and settings, as the desktop's base-directory rules give them.
#pragma once

#include <filesystem>
#include <string>

namespace tarsel {

// What the environment says, unvalidated: empty where a variable is unset.
struct UserEnvironment {
  std::string home;           // HOME, or the account's home folder when HOME is unset
  std::string xdgDataHome;    // XDG_DATA_HOME
  std::string xdgConfigHome;  // XDG_CONFIG_HOME
  std::string xdgCacheHome;   // XDG_CACHE_HOME
};

// Reads the variables of this process.
UserEnvironment ReadUserEnvironment();

// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute (such a value must be
// ignored). Empty when neither gives an absolute folder.
std::filesystem::path UserDataHome(const UserEnvironment& env);
// $XDG_CONFIG_HOME, or ~/.config, by the same rule.
std::filesystem::path UserConfigHome(const UserEnvironment& env);
// $XDG_CACHE_HOME, or ~/.cache, by the same rule.
std::filesystem::path UserCacheHome(const UserEnvironment& env);

// Creates folder and any missing parents with mode 0700 (an existing folder keeps its mode).
// Returns the errno of the failing step, 0 on success.
[[nodiscard]] int CreatePrivateFolders(const std::filesystem::path& folder);

}  // namespace tarsel
