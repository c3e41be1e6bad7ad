// The profiles of one Configure folder and what can be done with them: new, copy, save, load,
// delete and rename. Shared by the profile manager window and tarselctl; tells its caller what
// happened instead of showing anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "config/configuration_ranges.h"
#include "config/file_status.h"
#include "profiles/profile_folder.h"

namespace tarsel {

// A profile made by New: an all-zero block and no store.
inline constexpr std::size_t kEmptyProfileSize = sizeof(DeviceStateBlock);

enum class ProfileOutcome : uint8_t {
  Done = 0,
  NoSelection = 1,   // the operation needs a selected row
  TooMany = 2,       // six profiles already
  LastProfile = 3,   // the only profile is kept
  Cancelled = 4,     // the user said no; nothing changed
  NameTaken = 5,     // another profile (or file) has the name; the old name stays
  BadName = 6,       // the name cannot be a file in the folder; the old name stays
  NotAProfile = 7,   // a file of neither profile size; nothing was imported
  EmptyProfile = 8,  // the block is all zero; nothing was imported
  FileFailed = 9,    // a file could not be read, written, renamed or removed; see status and file
  OutOfRange = 10,   // a setting holds a value no configuration has; see field. Nothing imported
  WorkingFile = 11,  // the export would replace one of the program's own files; nothing written
};

struct [[nodiscard]] ProfileResult {
  ProfileOutcome outcome = ProfileOutcome::Done;
  FileStatus status;                     // for FileFailed
  std::filesystem::path file;            // the file concerned, for FileFailed and NotAProfile
  std::u16string name;                   // the profile made or renamed, when Done
  std::optional<FieldOutOfRange> field;  // for OutOfRange
  bool ok() const { return outcome == ProfileOutcome::Done; }
};

// A whole profile file as bytes: exactly 10060 (block only) or 206920 (block and store) bytes
// whose block is not all zero and whose settings are all in range. Otherwise NotAProfile,
// EmptyProfile, OutOfRange or FileFailed, and no bytes.
ProfileResult ReadProfileBytes(const std::filesystem::path& file, std::vector<uint8_t>& bytes);

class ProfileShelf {
 public:
  explicit ProfileShelf(std::filesystem::path folder);

  const std::filesystem::path& Folder() const { return folder_; }
  // The folder holding Configure/, keymap.bin and MacroDefine.bin.
  std::filesystem::path DataFolder() const;
  // Creates the folder when missing, then scans it.
  [[nodiscard]] FileStatus Open();
  void Rescan();
  const std::vector<ProfileEntry>& Rows() const { return rows_; }
  // The file of each row, in row order.
  std::vector<std::filesystem::path> profilePaths() const;
  std::optional<std::size_t> Find(std::u16string_view name) const;

  // A new profile of 10060 zero bytes under the first free "Profile_N" name.
  ProfileResult New();
  // A copy of the row's whole file under prefix + " " + its name (+ " N").
  ProfileResult Copy(std::optional<std::size_t> row, std::u16string_view prefix);
  // The live block and store into the row's file, then into exportTo when given. An export onto
  // one of the program's own files (WouldReplaceWorkingFile) is refused before anything is
  // written.
  ProfileResult Save(std::optional<std::size_t> row, const Configuration& config,
                     const std::optional<std::filesystem::path>& exportTo);
  // Imports a profile file into the live block and store and into the row's file. A 10060-byte
  // file leaves the live store as it is. When the row's file cannot be written nothing changes.
  ProfileResult Load(std::optional<std::size_t> row, const std::filesystem::path& from,
                     Configuration& config);
  // Removes the row's file once confirm() agrees. A file that is already gone counts as removed.
  ProfileResult Delete(std::optional<std::size_t> row, const std::function<bool()>& confirm);
  // Gives the row's profile a typed name. The rows are scanned again in every case, so a refused
  // name shows the old one again.
  ProfileResult Rename(std::size_t row, std::u16string_view typed);

 private:
  std::filesystem::path folder_;
  std::vector<ProfileEntry> rows_;
};

}  // namespace tarsel
