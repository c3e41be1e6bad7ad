// Start at login: a desktop entry in the user's autostart folder that starts the program, written
// or removed at the user's request. Host actions only work while the program runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "config/file_status.h"
#include "config/user_folders.h"

namespace tarsel {

// The entry and the program it starts.
struct AutostartPlace {
  std::filesystem::path entry;    // empty when no configuration folder is known
  std::filesystem::path program;  // the tarsel executable
};

// $XDG_CONFIG_HOME/autostart/tarsel.desktop; empty when no configuration folder is known.
std::filesystem::path AutostartEntryPath(const UserEnvironment& env);

// The entry that starts program; nullopt when the path cannot be written in an entry (it is
// not absolute or holds a control character).
std::optional<std::string> AutostartEntryText(const std::filesystem::path& program);

enum class AutostartError {
  None,
  NoConfigFolder,  // neither XDG_CONFIG_HOME nor HOME names a folder
  BadProgramPath,  // the program's path cannot be written in an entry
  CannotWrite,     // the folder or the entry could not be made: see file
  CannotRemove,    // the entry is there and could not be removed: see file.systemError
};

struct [[nodiscard]] AutostartResult {
  AutostartError error = AutostartError::None;
  FileStatus file;
  bool ok() const { return error == AutostartError::None; }
};

// A one-line English description, such as "cannot write: Read-only file system".
std::string DescribeAutostartResult(const AutostartResult& result);

// True when the entry exists and is not marked hidden (the desktop would start the program).
bool IsAutostartOn(const std::filesystem::path& entry);

// Writes the entry (replacing one that is there), creating the autostart folder when missing.
[[nodiscard]] AutostartResult TurnAutostartOn(const std::filesystem::path& entry,
                                              const std::filesystem::path& program);
// Removes the entry; one already absent is no failure.
[[nodiscard]] AutostartResult TurnAutostartOff(const std::filesystem::path& entry);

}  // namespace tarsel
