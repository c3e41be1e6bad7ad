#include "profiles/profile_shelf.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

#include "config/atomic_file.h"
#include "config/keymap_file.h"
#include "profiles/profile_apps.h"
#include "profiles/working_files.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;

ProfileResult Outcome(ProfileOutcome outcome) {
  return ProfileResult{outcome, {}, {}, {}, {}};
}

ProfileResult FileFailure(const FileStatus& status, const fs::path& file) {
  return ProfileResult{ProfileOutcome::FileFailed, status, file, {}, {}};
}

ProfileResult Made(std::u16string name) {
  return ProfileResult{ProfileOutcome::Done, {}, {}, std::move(name), {}};
}

bool BlockAllZero(std::span<const uint8_t> bytes) {
  const auto block = bytes.first(std::min(bytes.size(), sizeof(DeviceStateBlock)));
  return std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; });
}

// Writes a profile file, putting the folder back first if it went away meanwhile.
ProfileResult WriteProfile(const fs::path& folder, const fs::path& file,
                           std::span<const uint8_t> bytes) {
  if (const FileStatus made = EnsureProfileFolder(folder); !made.ok()) {
    return FileFailure(made, folder);
  }
  const FileStatus written = ReplaceFileAtomically(file, bytes);
  if (!written.ok()) return FileFailure(written, file);
  return Outcome(ProfileOutcome::Done);
}

// The application list goes wherever its profile goes. A copy gets the same list (the first in
// name order then wins each application); without a list to carry, none is made.
FileStatus CopyAppList(const fs::path& from, const fs::path& to) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(from, error))) return {};
  std::vector<uint8_t> bytes;
  if (FileStatus read = ReadFilePrefix(from, std::size_t{1} << 20, bytes); !read.ok()) return read;
  return ReplaceFileAtomically(to, bytes);
}

FileStatus RemoveAppList(const fs::path& file) {
  std::error_code error;
  fs::remove(file, error);
  if (error && error.value() != ENOENT) return {FileError::CannotReplace, error.value()};
  return {};
}

// A renamed profile takes its list along; a stray list under the new name (left by hand) would
// otherwise bind applications to a profile that never had them.
FileStatus MoveAppList(const fs::path& from, const fs::path& to) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(from, error))) return RemoveAppList(to);
  fs::rename(from, to, error);
  if (error) return {FileError::CannotReplace, error.value()};
  return {};
}

}  // namespace

ProfileResult ReadProfileBytes(const fs::path& file, std::vector<uint8_t>& bytes) {
  const FileStatus read = ReadFilePrefix(file, sizeof(KeymapFile) + 1, bytes);
  if (!read.ok()) return FileFailure(read, file);
  if (bytes.size() != kEmptyProfileSize && bytes.size() != sizeof(KeymapFile)) {
    bytes.clear();
    return ProfileResult{ProfileOutcome::NotAProfile, {}, file, {}, {}};
  }
  if (BlockAllZero(bytes)) {
    bytes.clear();
    return ProfileResult{ProfileOutcome::EmptyProfile, {}, file, {}, {}};
  }
  if (std::optional<FieldOutOfRange> field = FindFieldOutOfRange(bytes)) {
    bytes.clear();
    return ProfileResult{ProfileOutcome::OutOfRange, {}, file, {}, field};
  }
  return Outcome(ProfileOutcome::Done);
}

ProfileShelf::ProfileShelf(fs::path folder) : folder_(std::move(folder)) {}

fs::path ProfileShelf::DataFolder() const {
  // The folder above Configure/, however the Configure path ends.
  return (folder_ / "").parent_path().parent_path();
}

FileStatus ProfileShelf::Open() {
  const FileStatus status = EnsureProfileFolder(folder_);
  Rescan();
  return status;
}

void ProfileShelf::Rescan() {
  rows_ = ScanProfiles(folder_);
}

std::vector<fs::path> ProfileShelf::profilePaths() const {
  std::vector<fs::path> paths;
  for (const ProfileEntry& row : rows_) paths.push_back(row.path);
  return paths;
}

std::optional<std::size_t> ProfileShelf::Find(std::u16string_view name) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].name == name) return i;
  }
  return std::nullopt;
}

ProfileResult ProfileShelf::New() {
  if (rows_.size() >= kMaxProfiles) return Outcome(ProfileOutcome::TooMany);
  const std::u16string name = NewProfileName(folder_, rows_);
  const std::vector<uint8_t> zeros(kEmptyProfileSize, 0);
  ProfileResult result = WriteProfile(folder_, ProfilePath(folder_, name), zeros);
  Rescan();
  if (!result.ok()) return result;
  return Made(name);
}

ProfileResult ProfileShelf::Copy(std::optional<std::size_t> row, std::u16string_view prefix) {
  if (!row || *row >= rows_.size()) return Outcome(ProfileOutcome::NoSelection);
  // A full shelf refuses a copy with its reason, as New does, rather than silently.
  if (rows_.size() >= kMaxProfiles) return Outcome(ProfileOutcome::TooMany);
  const ProfileEntry source = rows_[*row];
  std::vector<uint8_t> bytes;
  const FileStatus read = ReadFilePrefix(source.path, sizeof(KeymapFile), bytes);
  // An unreadable source would otherwise become an all-zero copy.
  if (!read.ok()) return FileFailure(read, source.path);
  auto copy = std::make_unique<KeymapFile>();
  ParseKeymapBytes(bytes, copy->block, copy->store, false);
  const std::u16string name = CopyProfileName(folder_, rows_, prefix, source.name);
  ProfileResult result =
      WriteProfile(folder_, ProfilePath(folder_, name), SerializeKeymap(copy->block, copy->store));
  if (result.ok()) {
    const fs::path apps = ProfileAppsPath(folder_, name);
    if (FileStatus copied = CopyAppList(ProfileAppsPath(folder_, source.name), apps);
        !copied.ok()) {
      result = FileFailure(copied, apps);
    }
  }
  Rescan();
  if (!result.ok()) return result;
  return Made(name);
}

ProfileResult ProfileShelf::Save(std::optional<std::size_t> row, const Configuration& config,
                                 const std::optional<fs::path>& exportTo) {
  if (!row || *row >= rows_.size()) return Outcome(ProfileOutcome::NoSelection);
  // Checked before the profile is written, so a refused export leaves everything as it was.
  if (exportTo && WouldReplaceWorkingFile(DataFolder(), *exportTo)) {
    return ProfileResult{ProfileOutcome::WorkingFile, {}, *exportTo, {}, {}};
  }
  const std::vector<uint8_t> bytes = SerializeKeymap(config.block, config.store);
  ProfileResult result = WriteProfile(folder_, rows_[*row].path, bytes);
  if (!result.ok()) return result;
  if (exportTo) {
    const FileStatus exported = ReplaceFileAtomically(*exportTo, bytes);
    if (!exported.ok()) return FileFailure(exported, *exportTo);
  }
  return Made(rows_[*row].name);
}

ProfileResult ProfileShelf::Load(std::optional<std::size_t> row, const fs::path& from,
                                 Configuration& config) {
  if (!row || *row >= rows_.size()) return Outcome(ProfileOutcome::NoSelection);
  std::vector<uint8_t> bytes;
  if (ProfileResult read = ReadProfileBytes(from, bytes); !read.ok()) return read;
  // The pair is built aside and stored first, so a profile that cannot be written leaves the
  // live configuration as it was.
  auto next = std::make_unique<KeymapFile>();
  next->block = config.block;
  next->store = config.store;
  ParseKeymapBytes(bytes, next->block, next->store, false);
  ResetKeyCodes(next->store);
  ProfileResult result =
      WriteProfile(folder_, rows_[*row].path, SerializeKeymap(next->block, next->store));
  if (!result.ok()) return result;
  config.block = next->block;
  config.store = next->store;
  return Made(rows_[*row].name);
}

ProfileResult ProfileShelf::Delete(std::optional<std::size_t> row,
                                   const std::function<bool()>& confirm) {
  if (rows_.size() == 1) return Outcome(ProfileOutcome::LastProfile);
  if (!row || *row >= rows_.size()) return Outcome(ProfileOutcome::NoSelection);
  if (!confirm()) return Outcome(ProfileOutcome::Cancelled);
  const ProfileEntry doomed = rows_[*row];
  std::error_code error;
  fs::remove(doomed.path, error);
  if (error && error.value() != ENOENT) {
    Rescan();
    return FileFailure(FileStatus{FileError::CannotReplace, error.value()}, doomed.path);
  }
  const fs::path apps = ProfileAppsPath(folder_, doomed.name);
  const FileStatus removed = RemoveAppList(apps);
  Rescan();
  if (!removed.ok()) return FileFailure(removed, apps);
  return Made(doomed.name);
}

ProfileResult ProfileShelf::Rename(std::size_t row, std::u16string_view typed) {
  if (row >= rows_.size()) {
    Rescan();
    return Outcome(ProfileOutcome::NoSelection);
  }
  const ProfileEntry old = rows_[row];
  const std::u16string name = TypedProfileName(typed);
  ProfileResult result = Made(name);
  if (name == old.name) {
    // Nothing to do.
  } else if (CheckProfileName(name) != ProfileNameProblem::None) {
    result = Outcome(ProfileOutcome::BadName);
  } else if (ProfileNameTaken(folder_, rows_, name)) {
    result = Outcome(ProfileOutcome::NameTaken);
  } else {
    // One rename in the same folder: the file is under either its old or its new name, never
    // both and never neither.
    const fs::path target = ProfilePath(folder_, name);
    std::error_code error;
    fs::rename(old.path, target, error);
    if (error) {
      result = FileFailure(FileStatus{FileError::CannotReplace, error.value()}, old.path);
    } else {
      const fs::path apps = ProfileAppsPath(folder_, old.name);
      if (FileStatus moved = MoveAppList(apps, ProfileAppsPath(folder_, name)); !moved.ok()) {
        // The profile and its list keep one name: the old one, as for any failed rename.
        std::error_code back;
        fs::rename(target, old.path, back);
        result = FileFailure(moved, apps);
      }
    }
  }
  Rescan();
  return result;
}

}  // namespace tarsel
