/*
 * Finds, names and places profile files in the profile folder. ScanProfiles lists NAME.bin files
 * as ProfileEntry rows sorted by NameBefore. CheckProfileName, TypedProfileName and
 * ProfileNameTaken judge a name the user typed. NewProfileName and CopyProfileName try candidate
 * names until ProfileNameTaken finds one free of both rows and files.
 */
#include "profiles/profile_folder.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "config/utf_text.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;

constexpr std::u16string_view kSuffix = kProfileSuffix;

char16_t FoldAscii(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Names sort without regard to ASCII case, as a sorted list shows them; exact order breaks ties so
// that the order never depends on the folder's.
bool NameBefore(const ProfileEntry& a, const ProfileEntry& b) {
  // "apple" sorts before "Banana" because case is folded; "Apple" and "apple" fold equal, and the
  // exact comparison then puts "Apple" first, since 'A' is below 'a'.
  const auto folded = [](char16_t x, char16_t y) { return FoldAscii(x) < FoldAscii(y); };
  if (std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                   folded)) {
    return true;
  }
  if (std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(),
                                   folded)) {
    return false;
  }
  return a.name < b.name;
}

std::u16string Number(int n) {
  std::u16string text;
  // to_string yields ASCII digits only, so each char widens to the same char16_t.
  for (const char c : std::to_string(n)) text += static_cast<char16_t>(c);
  return text;
}

}  // namespace

fs::path ProfileFolderOf(const fs::path& dataFolder) {
  return dataFolder / kProfileFolderName;
}

FileStatus EnsureProfileFolder(const fs::path& folder) {
  std::error_code error;
  if (fs::is_directory(folder, error)) return {};
  fs::create_directories(folder, error);
  if (error) return {FileError::CannotOpen, error.value()};
  // Something other than a folder may already carry the name.
  if (!fs::is_directory(folder, error)) return {FileError::CannotOpen, ENOTDIR};
  return {};
}

std::vector<ProfileEntry> ScanProfiles(const fs::path& folder) {
  std::vector<ProfileEntry> found;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return found;
  for (const fs::directory_entry& entry : it) {
    std::error_code ignored;
    // is_regular_file follows links, so a link to a regular file counts; an error on one entry
    // only skips that entry.
    if (!entry.is_regular_file(ignored)) continue;
    const std::optional<std::u16string> fileName = Utf8ToUtf16(entry.path().filename().string());
    // The name must be longer than the suffix, so a file called just ".bin" is no profile.
    if (!fileName || fileName->size() <= kSuffix.size() || !fileName->ends_with(kSuffix)) {
      continue;
    }
    found.push_back({fileName->substr(0, fileName->size() - kSuffix.size()), entry.path()});
  }
  std::sort(found.begin(), found.end(), NameBefore);
  // Truncated after sorting, so the six kept are the first six by name, whatever order the folder
  // gives.
  if (found.size() > kMaxProfiles) found.resize(kMaxProfiles);
  return found;
}

fs::path ProfilePath(const fs::path& folder, std::u16string_view name) {
  return folder / Utf16ToUtf8(std::u16string(name) + kProfileSuffix);
}

ProfileNameProblem CheckProfileName(std::u16string_view name) {
  if (name.empty()) return ProfileNameProblem::Empty;
  if (name == u"." || name == u".." || name.find(u'/') != std::u16string_view::npos ||
      name.find(u'\0') != std::u16string_view::npos) {
    return ProfileNameProblem::LeavesFolder;
  }
  // A lone surrogate turns into U+FFFD on the way out, so the round trip must give the name back.
  const std::optional<std::u16string> back = Utf8ToUtf16(Utf16ToUtf8(name));
  if (!back || *back != name) return ProfileNameProblem::NotUtf;
  return ProfileNameProblem::None;
}

std::u16string TypedProfileName(std::u16string_view typed) {
  // Only one suffix is dropped, and only when something precedes it: "a.bin.bin" gives "a.bin",
  // while ".bin" stays ".bin".
  if (typed.size() > kSuffix.size() && typed.ends_with(kSuffix)) {
    typed.remove_suffix(kSuffix.size());
  }
  return std::u16string(typed);
}

bool ProfileNameTaken(const fs::path& folder, const std::vector<ProfileEntry>& rows,
                      std::u16string_view name) {
  for (const ProfileEntry& row : rows) {
    // Rows compare exactly, case included.
    if (row.name == name) return true;
  }
  std::error_code error;
  // symlink_status does not follow links, so a dangling link or a folder of that name also counts
  // as taken.
  return fs::exists(fs::symlink_status(ProfilePath(folder, name), error));
}

std::u16string NewProfileName(const fs::path& folder, const std::vector<ProfileEntry>& rows) {
  for (int n = 1;; ++n) {
    // n = 7 gives "Profile_7", n = 42 "Profile042", n = 99 "Profile99" and n = 100 "Profile100".
    const std::u16string candidate = (n <= 9    ? u"Profile_"
                                      : n <= 98 ? u"Profile0"
                                                : u"Profile") +
                                     Number(n);
    if (!ProfileNameTaken(folder, rows, candidate)) return candidate;
  }
}

std::u16string CopyProfileName(const fs::path& folder, const std::vector<ProfileEntry>& rows,
                               std::u16string_view prefix, std::u16string_view source) {
  const std::u16string base = std::u16string(prefix) + u" " + std::u16string(source);
  // With prefix "Copy of" and source "Keys", "Copy of Keys" is tried first, then "Copy of Keys 1",
  // "Copy of Keys 2" and so on.
  if (!ProfileNameTaken(folder, rows, base)) return base;
  for (int n = 1;; ++n) {
    const std::u16string candidate = base + u" " + Number(n);
    if (!ProfileNameTaken(folder, rows, candidate)) return candidate;
  }
}

}  // namespace tarsel
