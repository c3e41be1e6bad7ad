/*
 * Reads a file's stat record into the identity and version types, with each time flattened to
 * nanoseconds so it compares as one integer.
 */
#include "config/file_identity.h"

#include <sys/stat.h>

namespace tarsel {

namespace {

int64_t Nanoseconds(const timespec& t) {
  // Example: 2 s and 5 ns give 2000000005.
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

std::optional<FileVersion> VersionOf(const std::filesystem::path& file) {
  struct stat info {};
  // stat follows symbolic links, so a link reports its target. Directories and missing files give
  // nullopt.
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileVersion{{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                      static_cast<int64_t>(info.st_size), Nanoseconds(info.st_mtim)},
                     Nanoseconds(info.st_ctim)};
}

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& file) {
  const std::optional<FileVersion> version = VersionOf(file);
  if (!version) return std::nullopt;
  return version->identity;
}

}  // namespace tarsel
