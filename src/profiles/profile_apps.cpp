/*
 * Reads, edits and matches the application lists of profiles. Text passes through ForEachLine and
 * ParseAppList into an AppList of trimmed, unique names. AddApps and RemoveApps rewrite the text
 * line by line so every other line survives, and EditAppListFile wraps such an edit in a read and
 * then an atomic write or a removal. ReadAppBindings reads one list per profile row into
 * AppBindings, whose ProfileFor uses AppMatches to find the first profile naming a focused
 * application.
 */
#include "profiles/profile_apps.h"

#include <algorithm>
#include <cerrno>
#include <span>
#include <system_error>

#include "config/atomic_file.h"
#include "config/text_trim.h"
#include "config/utf_text.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;

// A list is a short text file; anything much larger is not one.
constexpr std::size_t kMaxListBytes = 1 << 20;

bool Valid(std::string_view text) {
  return Utf8ToUtf16(text).has_value();
}

// Calls line(text of the line, its end including the '\n') for each line of text.
template <typename Line>
void ForEachLine(std::string_view text, Line line) {
  // Text ending in '\n' yields no empty last line, and empty text never calls line; "a\nb" gives
  // ("a", "a\n") then ("b", "b").
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    line(text.substr(start, (newline == std::string_view::npos ? text.size() : newline) - start),
         text.substr(start, end - start));
    start = end;
  }
}

char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldAscii(x) == FoldAscii(y);
         });
}

}  // namespace

fs::path ProfileAppsPath(const fs::path& folder, std::u16string_view name) {
  return folder / (Utf16ToUtf8(name) + kAppsSuffix);
}

AppList ParseAppList(std::string_view text) {
  AppList list;
  // Counts every line, blank and comment lines too, so unreadableLines match the file's own
  // 1-based numbering.
  std::size_t number = 0;
  ForEachLine(text, [&](std::string_view line, std::string_view) {
    ++number;
    const std::string_view app = Trimmed(line);
    if (app.empty() || app.front() == '#') return;
    if (CheckAppName(app) != AppNameProblem::None) {
      list.unreadableLines.push_back(number);
      return;
    }
    // A repeated application keeps only its first occurrence; the comparison is exact, so names
    // differing in case make two entries.
    if (std::find(list.apps.begin(), list.apps.end(), app) == list.apps.end()) {
      list.apps.emplace_back(app);
    }
  });
  return list;
}

AppNameProblem CheckAppName(std::string_view app) {
  // Checks run in this order and only the first problem found is reported: "bin/app" gives
  // RelativePath, while "/usr/bin/app" and "app" pass.
  app = Trimmed(app);
  if (app.empty()) return AppNameProblem::Empty;
  if (app.find_first_of("\n\r") != std::string_view::npos) return AppNameProblem::LineBreak;
  if (!Valid(app) || app.find('\0') != std::string_view::npos) return AppNameProblem::NotUtf8;
  if (app.front() == '#') return AppNameProblem::Comment;
  if (app.front() != '/' && app.find('/') != std::string_view::npos) {
    return AppNameProblem::RelativePath;
  }
  return AppNameProblem::None;
}

std::string DescribeAppNameProblem(AppNameProblem problem) {
  switch (problem) {
    case AppNameProblem::None:
      return "";
    case AppNameProblem::Empty:
      return "an application name cannot be empty";
    case AppNameProblem::NotUtf8:
      return "an application name must be UTF-8 text";
    case AppNameProblem::RelativePath:
      return "an application is the file name of its executable or an absolute path";
    case AppNameProblem::LineBreak:
      return "an application name cannot hold a line break";
    case AppNameProblem::Comment:
      return "an application name cannot start with '#'";
  }
  return "";
}

std::string TrimmedAppName(std::string_view app) {
  return std::string(Trimmed(app));
}

std::string AddApps(std::string_view text, const std::vector<std::string>& apps) {
  // Names already in the text and names added earlier in this call are skipped, so text "a" with
  // apps " b " and "b" gives "a\nb\n".
  std::vector<std::string> listed = ParseAppList(text).apps;
  std::string result(text);
  for (const std::string& typed : apps) {
    const std::string app = TrimmedAppName(typed);
    if (std::find(listed.begin(), listed.end(), app) != listed.end()) continue;
    // A last line without '\n' gets one first, so the new name never joins it.
    if (!result.empty() && result.back() != '\n') result += '\n';
    result += app + "\n";
    listed.push_back(app);
  }
  return result;
}

std::string RemoveApps(std::string_view text, const std::vector<std::string>& apps) {
  std::string result;
  ForEachLine(text, [&](std::string_view line, std::string_view whole) {
    const std::string_view app = Trimmed(line);
    // Blank and '#' lines are never removed; a match is exact after trimming both sides, and whole
    // keeps the line's own '\n'.
    const bool removed = !app.empty() && app.front() != '#' &&
                         std::any_of(apps.begin(), apps.end(), [&](const std::string& doomed) {
                           return Trimmed(doomed) == app;
                         });
    if (!removed) result += whole;
  });
  return result;
}

FileStatus ReadAppListFile(const fs::path& file, AppList& list) {
  // Cleared first, so a failed read leaves an empty list rather than the caller's old one.
  list = {};
  std::error_code error;
  if (!fs::exists(fs::symlink_status(file, error))) return {};
  std::vector<uint8_t> bytes;
  const FileStatus read = ReadFilePrefix(file, kMaxListBytes, bytes);
  if (!read.ok()) return read;
  list = ParseAppList(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return {};
}

FileStatus EditAppListFile(const fs::path& file,
                           const std::function<std::string(std::string_view)>& edit) {
  std::vector<uint8_t> bytes;
  std::error_code error;
  // A missing file gives edit an empty text, so adding to a profile without a list creates one.
  if (fs::exists(fs::symlink_status(file, error))) {
    const FileStatus read = ReadFilePrefix(file, kMaxListBytes, bytes);
    if (!read.ok()) return read;
  }
  const std::string text =
      edit(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // Only blank lines left: the profile lists nothing, and no file says that best.
  if (Trimmed(text).find_first_not_of("\n \t\r") == std::string_view::npos) {
    fs::remove(file, error);
    // A file already gone counts as removed.
    if (error && error.value() != ENOENT) return {FileError::CannotReplace, error.value()};
    return {};
  }
  return ReplaceFileAtomically(
      file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool AppMatches(std::string_view listed, const FocusedApp& app) {
  if (listed.empty()) return false;
  // Whole paths must be equal, and case matters here, unlike for class names.
  if (listed.front() == '/') return !app.executable.empty() && app.executable == fs::path(listed);
  // With a known executable only its file name counts: "firefox" matches "/usr/bin/firefox", and
  // the class names are not consulted.
  if (!app.executable.empty()) return app.executable.filename() == fs::path(listed);
  return std::any_of(app.classNames.begin(), app.classNames.end(),
                     [&](const std::string& name) { return SameIgnoringAsciiCase(name, listed); });
}

std::optional<std::u16string> AppBindings::ProfileFor(const FocusedApp& app) const {
  // Profiles are tried in the order ReadAppBindings stored them, which follows the rows.
  for (const Profile& profile : profiles) {
    for (const std::string& listed : profile.apps) {
      if (AppMatches(listed, app)) return profile.name;
    }
  }
  return std::nullopt;
}

AppBindings ReadAppBindings(const fs::path& folder, const std::vector<ProfileEntry>& rows) {
  AppBindings bindings;
  for (const ProfileEntry& row : rows) {
    const fs::path file = ProfileAppsPath(folder, row.name);
    AppList list;
    if (const FileStatus status = ReadAppListFile(file, list); !status.ok()) {
      bindings.unreadable.push_back({file, status});
      // Keeps profiles one to one with rows; the unreadable list binds no applications.
      bindings.profiles.push_back({row.name, {}});  // one entry a row, whatever its list
      continue;
    }
    for (const std::string& app : list.apps) {
      // Each application is checked against earlier rows only, stopping at the first that lists
      // it: with rows A, B and C all listing "x", the conflicts are (x, A, B) and (x, A, C).
      for (const AppBindings::Profile& earlier : bindings.profiles) {
        if (std::find(earlier.apps.begin(), earlier.apps.end(), app) != earlier.apps.end()) {
          bindings.conflicts.push_back({app, earlier.name, row.name});
          break;
        }
      }
    }
    bindings.profiles.push_back({row.name, std::move(list.apps)});
  }
  return bindings;
}

}  // namespace tarsel
