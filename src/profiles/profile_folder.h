// The Configure folder: which profile files it holds, what each is called, and which names a new
// or renamed profile may take.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "config/file_status.h"

namespace tarsel {

inline constexpr std::size_t kMaxProfiles = 6;
inline constexpr char kProfileFolderName[] = "Configure";
inline constexpr char16_t kProfileSuffix[] = u".bin";

// One row of the profile list and the file behind it.
struct ProfileEntry {
  std::u16string name;
  std::filesystem::path path;
  friend bool operator==(const ProfileEntry&, const ProfileEntry&) = default;
};

// dataFolder + "Configure".
std::filesystem::path ProfileFolderOf(const std::filesystem::path& dataFolder);

// Creates the folder (and its parents) when it is missing.
[[nodiscard]] FileStatus EnsureProfileFolder(const std::filesystem::path& folder);

// The profiles in the folder, sorted by name, at most six: regular files (or links to them) named
// NAME.bin whose names are valid UTF-8. Each entry keeps its own file, so "a.bin.bin" is the
// profile "a.bin" and never stands for some other file. A missing folder holds none.
std::vector<ProfileEntry> ScanProfiles(const std::filesystem::path& folder);

// The file of a profile name in the folder.
std::filesystem::path ProfilePath(const std::filesystem::path& folder, std::u16string_view name);

// Why a typed name cannot name a profile file.
enum class ProfileNameProblem : uint8_t {
  None = 0,
  Empty = 1,
  LeavesFolder = 2,  // holds '/', is "." or "..", or holds a NUL
  NotUtf = 3,        // unpaired surrogates: no file name can carry it
};
ProfileNameProblem CheckProfileName(std::u16string_view name);

// A typed name as the profile's name: one ".bin" the user typed at the end is dropped, since the
// file gets its ".bin" anyway.
std::u16string TypedProfileName(std::u16string_view typed);

// Whether a name is in use: a row has it, or a file or folder of that name is in the way.
bool ProfileNameTaken(const std::filesystem::path& folder, const std::vector<ProfileEntry>& rows,
                      std::u16string_view name);

// The first of "Profile_1".."Profile_9", "Profile010".."Profile098", "Profile99".. not taken.
std::u16string NewProfileName(const std::filesystem::path& folder,
                              const std::vector<ProfileEntry>& rows);

// prefix + " " + source, then the same followed by " 1", " 2", ... until one is not taken.
std::u16string CopyProfileName(const std::filesystem::path& folder,
                               const std::vector<ProfileEntry>& rows, std::u16string_view prefix,
                               std::u16string_view source);

}  // namespace tarsel
