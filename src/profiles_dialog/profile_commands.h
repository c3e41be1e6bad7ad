// The profile manager's commands (its pop-up menu and buttons) and the rename after an in-place
// edit: each runs one profile operation and tells the user, in the interface language, whatever
// kept it from being done.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "config/configuration.h"
#include "config/language.h"
#include "platform/dialogs.h"
#include "profiles/profile_shelf.h"

namespace tarsel {

enum ProfileCommand : int {
  kCommandNewProfile = 32785,
  kCommandCopyProfile = 32817,
  kCommandSaveProfile = 32786,
  kCommandLoadProfile = 32787,
  kCommandDeleteProfile = 32788,
  kCommandProfileApplications = 32820,  // opens the profile's list of applications
};

// What the commands work with; all of it outlives the call.
struct ProfileCommandContext {
  ProfileShelf& shelf;
  Configuration& config;
  Dialogs& dialogs;
  WindowHost* owner;  // the profile manager's window, owner of every box and picker
  Language language;
  std::filesystem::path pickerFolder;  // where the export and import pickers start
};

// Runs one command on the selected row. Returns the name of the row to select afterwards (the
// profile made, saved, loaded or kept), nothing to leave no row selected.
std::optional<std::u16string> RunProfileCommand(ProfileCommandContext& context, int command,
                                                std::optional<std::size_t> selected);

// A row was renamed in place to typed: the file follows, or the user learns why not. The shelf is
// scanned again either way; returns the name the row has now.
std::optional<std::u16string> RenameProfile(ProfileCommandContext& context, std::size_t row,
                                            std::u16string_view typed);

// True when a row is selected; otherwise asks the user to select a profile for command.
bool ProfileSelectedFor(ProfileCommandContext& context, int command,
                        std::optional<std::size_t> selected);

// The pop-up menu's item text of a command.
std::u16string_view ProfileCommandText(int command, Language language);

}  // namespace tarsel
