// The applications bound to a profile: Configure/NAME.apps beside NAME.bin, UTF-8 text with one
// application a line (the file name of its executable or an absolute path); blank lines and lines
// beginning with '#' say nothing. Edits keep the user's own lines and comments.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/file_status.h"
#include "platform/focus_source.h"
#include "profiles/profile_folder.h"

namespace tarsel {

inline constexpr char kAppsSuffix[] = ".apps";

// The application list of a profile name in the folder.
std::filesystem::path ProfileAppsPath(const std::filesystem::path& folder,
                                      std::u16string_view name);

struct AppList {
  std::vector<std::string> apps;             // in file order, each once
  std::vector<std::size_t> unreadableLines;  // 1-based: not UTF-8 or no application's form
};

// The applications a file's text names. A line is trimmed of spaces, tabs and '\r' first.
AppList ParseAppList(std::string_view text);

// Why a typed application cannot be listed.
enum class AppNameProblem : uint8_t {
  None = 0,
  Empty = 1,
  NotUtf8 = 2,
  RelativePath = 3,  // holds '/' without starting with it
  LineBreak = 4,     // would split into two lines
  Comment = 5,       // starts with '#', which the file reads as a comment
};
AppNameProblem CheckAppName(std::string_view app);
std::string DescribeAppNameProblem(AppNameProblem problem);

// The same name with spaces and tabs around it dropped, as the file reads it back.
std::string TrimmedAppName(std::string_view app);

// text with each app not yet listed added as a line of its own at the end.
std::string AddApps(std::string_view text, const std::vector<std::string>& apps);
// text without the lines that name one of apps; every other line (comments too) stays.
std::string RemoveApps(std::string_view text, const std::vector<std::string>& apps);

// A missing file lists nothing and is no failure.
[[nodiscard]] FileStatus ReadAppListFile(const std::filesystem::path& file, AppList& list);
// Reads the file's text (a missing file is empty), lets edit change it and writes it back
// atomically; text that names no application and holds nothing else removes the file.
[[nodiscard]] FileStatus EditAppListFile(const std::filesystem::path& file,
                                         const std::function<std::string(std::string_view)>& edit);

// Whether a listed application is this one: an absolute path names the executable; a bare name is
// the executable's file name or, without an executable, one of the class names (ASCII case
// ignored, as class names are capitalised at will).
bool AppMatches(std::string_view listed, const FocusedApp& app);

// Every profile's list, in the profile list's order, and which applications two profiles claim.
struct AppBindings {
  struct Profile {
    std::u16string name;
    std::vector<std::string> apps;
  };
  struct Conflict {
    std::string app;
    std::u16string taken;  // the first profile in name order: the one that gets it
    std::u16string ignored;
  };
  struct Unreadable {
    std::filesystem::path file;
    FileStatus status;
  };
  std::vector<Profile> profiles;  // one a row, in row order (an unreadable list: none)
  std::vector<Conflict> conflicts;
  std::vector<Unreadable> unreadable;

  // The first profile in name order that lists the application.
  std::optional<std::u16string> ProfileFor(const FocusedApp& app) const;
};

AppBindings ReadAppBindings(const std::filesystem::path& folder,
                            const std::vector<ProfileEntry>& rows);

}  // namespace tarsel
