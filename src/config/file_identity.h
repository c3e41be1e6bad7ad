// Which version of a file is on disk, to notice that another program replaced it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tarsel {

// A whole-file replacement makes a new file, so its identity changes with every save, by this
// program or another; an edit in place changes its size or modification time.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedNs = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity and the time of the last change to the file's content or attributes, which no
// program can set back: a file rewritten with its old size and modification time still differs.
struct FileVersion {
  FileIdentity identity;
  int64_t changedNs = 0;
  friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

// Nothing when there is no regular file to look at.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& file);
std::optional<FileVersion> VersionOf(const std::filesystem::path& file);

}  // namespace tarsel
