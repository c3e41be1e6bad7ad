// `tarselctl profile-apps` and `tarselctl follow-focus`: the applications bound to each profile
// and the two settings that make the running program follow the focused application.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "control/command_result.h"

namespace tarsel {

// args are the words after "profile-apps": NAME [add APP... | remove APP...]. Without an action
// prints the profile's applications, one a line. Notes (an application another profile gets
// first, one that was not listed) go to err; the list is written atomically.
CommandResult RunProfileAppsCommand(const std::vector<std::string>& args,
                                    const std::filesystem::path& dataFolder, std::ostream& out,
                                    std::ostream& err);

// args are the words after "follow-focus": on | off | status | fallback [NAME | none].
// settingsFile is the window's settings file; an empty path means none is known.
CommandResult RunFollowFocusCommand(const std::vector<std::string>& args,
                                    const std::filesystem::path& dataFolder,
                                    const std::filesystem::path& settingsFile, std::ostream& out);

// Notes on err for what the program will do with the lists: an application two profiles list
// (the first in name order gets it) and a list that cannot be read.
void ReportAppBindingProblems(const std::filesystem::path& dataFolder, std::ostream& err);

}  // namespace tarsel
