/*
 * Runs profile-apps and follow-focus against a ProfileShelf, rescanned from the data folder's
 * profile folder, and the window's settings file. Profile names from the command line are
 * converted to UTF-16 and found through the shelf. An application list is read first, then changed
 * in one EditAppListFile call, and conflicts between profiles are worked out afterwards by
 * ReadAppBindings. Notes that do not stop a command go to err with a "tarselctl:" prefix; failures
 * come back as a CommandResult with a bad-input or file-failed exit code.
 */
#include "cli/follow_focus_command.h"

#include <algorithm>
#include <ostream>

#include "config/utf_text.h"
#include "profiles/follow_focus_settings.h"
#include "profiles/profile_apps.h"
#include "profiles/profile_shelf.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;

void Note(std::ostream& err, const std::string& text) {
  err << "tarselctl: " << EscapedText(text) << "\n";
}

std::string Quoted(const std::u16string& name) {
  return "'" + Utf16ToUtf8(name) + "'";
}

// The row of a profile named on the command line, or why there is none.
std::optional<ProfileEntry> FindProfile(const ProfileShelf& shelf, const std::string& name,
                                        std::string& problem) {
  // A name that is not valid UTF-8 cannot match anything and gets the same "no profile" message as
  // an unknown name.
  const std::optional<std::u16string> wanted = Utf8ToUtf16(name);
  const std::optional<std::size_t> row = wanted ? shelf.Find(*wanted) : std::nullopt;
  // The row is copied into the optional, so the result does not refer into the shelf.
  if (row) return shelf.Rows()[*row];
  problem = "no profile '" + name + "' in " + shelf.Folder().string() + " (see tarselctl profiles)";
  return std::nullopt;
}

CommandResult WriteSetting(const fs::path& settingsFile, std::string_view key,
                           std::string_view value) {
  const FileStatus written = WriteFollowFocusSetting(settingsFile, key, value);
  if (!written.ok()) {
    return {kExitFileFailed, settingsFile.string() + ": " + DescribeFileStatus(written)};
  }
  return {};
}

}  // namespace

CommandResult RunProfileAppsCommand(const std::vector<std::string>& args,
                                    const fs::path& dataFolder, std::ostream& out,
                                    std::ostream& err) {
  // An action needs at least one application after it. "NAME add" on its own is neither add nor
  // remove and is refused.
  const bool add = args.size() >= 3 && args[1] == "add";
  const bool remove = args.size() >= 3 && args[1] == "remove";
  if (args.empty() || (args.size() > 1 && !add && !remove)) {
    return {kExitBadInput, "profile-apps: expects NAME [add APP... | remove APP...]"};
  }
  // The shelf is rescanned on each run, so the profiles are whatever the folder holds at that
  // moment.
  ProfileShelf shelf(ProfileFolderOf(dataFolder));
  shelf.Rescan();
  std::string problem;
  const std::optional<ProfileEntry> profile = FindProfile(shelf, args[0], problem);
  if (!profile) return {kExitBadInput, problem};
  const fs::path file = ProfileAppsPath(shelf.Folder(), profile->name);
  // With only NAME given, the list is printed and nothing is written.
  if (args.size() == 1) {
    AppList list;
    if (FileStatus read = ReadAppListFile(file, list); !read.ok()) {
      return {kExitFileFailed, file.string() + ": " + DescribeFileStatus(read)};
    }
    for (const std::string& app : list.apps) out << app << "\n";
    return {};
  }
  const std::vector<std::string> apps(args.begin() + 2, args.end());
  // Names are checked only for add, while remove takes any word. Every name is checked before the
  // file is touched.
  for (const std::string& app : apps) {
    if (const AppNameProblem bad = CheckAppName(app); add && bad != AppNameProblem::None) {
      return {kExitBadInput, "profile-apps: '" + app + "': " + DescribeAppNameProblem(bad)};
    }
  }
  // The list as it was before editing is kept only to report, after a remove, which names had not
  // been listed.
  AppList before;
  if (FileStatus read = ReadAppListFile(file, before); !read.ok()) {
    return {kExitFileFailed, file.string() + ": " + DescribeFileStatus(read)};
  }
  // AddApps or RemoveApps rewrites the file's text in one edit.
  const FileStatus written = EditAppListFile(file, [&](std::string_view text) {
    return add ? AddApps(text, apps) : RemoveApps(text, apps);
  });
  if (!written.ok()) return {kExitFileFailed, file.string() + ": " + DescribeFileStatus(written)};
  if (remove) {
    for (const std::string& app : apps) {
      // Compared in the form TrimmedAppName gives, against the entries read before the edit.
      const std::string name = TrimmedAppName(app);
      if (std::find(before.apps.begin(), before.apps.end(), name) == before.apps.end()) {
        Note(err, "'" + name + "' was not listed by " + Quoted(profile->name));
      }
    }
    return {};
  }
  // Another profile first in name order keeps an application this one now lists too.
  const AppBindings bindings = ReadAppBindings(shelf.Folder(), shelf.Rows());
  // Only conflicts this profile lost, and only for applications just added, are noted; older
  // conflicts are left to ReportAppBindingProblems.
  for (const AppBindings::Conflict& conflict : bindings.conflicts) {
    if (conflict.ignored != profile->name) continue;
    if (std::none_of(apps.begin(), apps.end(),
                     [&](const std::string& app) { return TrimmedAppName(app) == conflict.app; })) {
      continue;
    }
    Note(err, "'" + conflict.app + "' is also listed by " + Quoted(conflict.taken) +
                  ", which comes first in name order and is the one applied");
  }
  return {};
}

CommandResult RunFollowFocusCommand(const std::vector<std::string>& args,
                                    const fs::path& dataFolder, const fs::path& settingsFile,
                                    std::ostream& out) {
  // fallback takes at most one more word, while on, off and status take none.
  const bool fallback = !args.empty() && args[0] == "fallback" && args.size() <= 2;
  const bool onOff = args.size() == 1 && (args[0] == "on" || args[0] == "off");
  const bool status = args.size() == 1 && args[0] == "status";
  if (!fallback && !onOff && !status) {
    return {kExitBadInput, "follow-focus: expects on, off, status or fallback [NAME|none]"};
  }
  // Every valid form reads or writes the settings file, so a missing path is refused before
  // anything else.
  if (settingsFile.empty()) {
    return {kExitBadInput, "follow-focus: no settings folder: set HOME or XDG_CONFIG_HOME"};
  }
  const FollowFocusSettings current = ReadFollowFocusSettingsFile(settingsFile);
  if (status) {
    out << (current.followFocus ? "on" : "off") << "\n";
    return {};
  }
  // The setting is stored as the word true or false.
  if (onOff) return WriteSetting(settingsFile, kFollowFocusKey, args[0] == "on" ? "true" : "false");
  // fallback on its own prints the current fallback, or "none" when it is empty.
  if (args.size() == 1) {
    out << (current.fallbackProfile.empty() ? "none" : Utf16ToUtf8(current.fallbackProfile))
        << "\n";
    return {};
  }
  std::string name;
  // A name must match an existing profile before it is stored. "none" stores an empty value, which
  // clears the fallback.
  if (args[1] != "none") {
    if (dataFolder.empty()) {
      return {kExitBadInput, "no data folder: set HOME or XDG_DATA_HOME, or give --program-folder"};
    }
    ProfileShelf shelf(ProfileFolderOf(dataFolder));
    shelf.Rescan();
    std::string problem;
    if (!FindProfile(shelf, args[1], problem)) return {kExitBadInput, problem};
    // The name is stored as it was typed on the command line.
    name = args[1];
  }
  return WriteSetting(settingsFile, kFocusFallbackProfileKey, name);
}

// Only writes notes and returns nothing, so a caller cannot tell from it whether any problem was
// found.
void ReportAppBindingProblems(const fs::path& dataFolder, std::ostream& err) {
  ProfileShelf shelf(ProfileFolderOf(dataFolder));
  shelf.Rescan();
  const AppBindings bindings = ReadAppBindings(shelf.Folder(), shelf.Rows());
  for (const AppBindings::Conflict& conflict : bindings.conflicts) {
    Note(err, "'" + conflict.app + "' is listed by " + Quoted(conflict.taken) + " and " +
                  Quoted(conflict.ignored) + "; " + Quoted(conflict.taken) +
                  " comes first in name order and is the one applied");
  }
  for (const AppBindings::Unreadable& list : bindings.unreadable) {
    Note(err, list.file.string() + ": " + DescribeFileStatus(list.status));
  }
}

}  // namespace tarsel
