// POSIX file calls are used here because replacing a file safely needs fsync and rename.
#include "config/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "config/unique_fd.h"

namespace tarsel {
namespace {

FileStatus Fail(FileError error) {
  return FileStatus{error, errno};
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Makes the rename itself durable; a folder that cannot be synced is not an error for the file.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Temporaries are named ".NAME.PID.XXXXXX", so that a later save can tell the ones whose writer
// was killed (its process is gone) from those of a save still running elsewhere.
std::string TemporaryPrefix(const std::string& name) {
  return "." + name + "." + std::to_string(::getpid()) + ".";
}

bool IsSuffixCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsSuffix(std::string_view text) {
  return text.size() == 6 && std::all_of(text.begin(), text.end(), IsSuffixCharacter);
}

// Earlier versions named temporaries ".NAME.XXXXXX" without the writer; no save runs this long.
constexpr std::chrono::minutes kOldTemporaryAge{10};

bool IsStaleTemporary(const std::filesystem::directory_entry& entry, const std::string& name) {
  const std::string file = entry.path().filename().string();
  const std::string prefix = "." + name + ".";
  if (!file.starts_with(prefix)) return false;
  std::string_view rest = std::string_view(file).substr(prefix.size());
  std::error_code error;
  if (!entry.is_regular_file(error) || error) return false;
  if (IsSuffix(rest)) {
    const auto written = entry.last_write_time(error);
    return !error && std::filesystem::file_time_type::clock::now() - written > kOldTemporaryAge;
  }
  const std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos || !IsSuffix(rest.substr(dot + 1))) return false;
  const std::string_view digits = rest.substr(0, dot);
  if (digits.empty() || digits.size() > 9 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const pid_t writer = static_cast<pid_t>(std::stol(std::string(digits)));
  return writer > 0 && ::kill(writer, 0) != 0 && errno == ESRCH;
}

// A save killed between creating its temporary and renaming it leaves the temporary behind.
void RemoveStaleTemporaries(const std::filesystem::path& folder, const std::string& name) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return;
  for (const auto& entry : entries) {
    if (IsStaleTemporary(entry, name)) std::filesystem::remove(entry.path(), error);
  }
}

bool WriteContent(int fd, mode_t mode, std::span<const uint8_t> bytes) {
  return ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
}

// Writes into a file that has no name until its content is complete, then gives it a temporary
// name: a save killed while writing leaves nothing behind. CannotOpen when the file system has no
// unnamed files (or /proc is missing), so that the caller falls back to a named temporary.
FileStatus WriteUnnamedThenLink(const std::filesystem::path& folder, const std::string& name,
                                mode_t mode, std::span<const uint8_t> bytes,
                                std::filesystem::path& temporary) {
  UniqueFd fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (fd.Get() < 0) return Fail(FileError::CannotOpen);
  if (!WriteContent(fd.Get(), mode, bytes)) return Fail(FileError::CannotWrite);
  const std::string self = "/proc/self/fd/" + std::to_string(fd.Get());
  std::random_device random;
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix(6, 'x');
    for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
    const std::filesystem::path candidate = folder / (TemporaryPrefix(name) + suffix);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      if (!fd.Close()) {
        const FileStatus status = Fail(FileError::CannotWrite);
        ::unlink(candidate.c_str());
        return status;
      }
      temporary = candidate;
      return {};
    }
    if (errno != EEXIST) return Fail(FileError::CannotOpen);
  }
  return Fail(FileError::CannotOpen);
}

// The fallback: a named temporary from the start.
FileStatus WriteNamed(const std::filesystem::path& folder, const std::string& name, mode_t mode,
                      std::span<const uint8_t> bytes, std::filesystem::path& temporary) {
  std::string pattern = (folder / (TemporaryPrefix(name) + "XXXXXX")).string();
  UniqueFd fd(::mkstemp(pattern.data()));
  if (fd.Get() < 0) return Fail(FileError::CannotOpen);
  temporary = pattern;
  if (!WriteContent(fd.Get(), mode, bytes) || !fd.Close()) return Fail(FileError::CannotWrite);
  return {};
}

}  // namespace

std::string DescribeFileStatus(const FileStatus& status) {
  std::string text;
  switch (status.error) {
    case FileError::None:
      return "ok";
    case FileError::CannotOpen:
      text = "cannot open";
      break;
    case FileError::CannotRead:
      text = "cannot read";
      break;
    case FileError::CannotWrite:
      text = "cannot write";
      break;
    case FileError::CannotReplace:
      text = "cannot replace";
      break;
  }
  if (status.systemError != 0) text += std::string(": ") + std::strerror(status.systemError);
  return text;
}

FileStatus ReadFilePrefix(const std::filesystem::path& file, std::size_t maxBytes,
                          std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Opening a named pipe blocks until someone writes to it; never wait for that. Reads of a pipe
  // that has a writer still wait for its data, and one without a writer ends at once.
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) return Fail(FileError::CannotOpen);
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return Fail(FileError::CannotRead);
  if (S_ISDIR(info.st_mode)) return FileStatus{FileError::CannotOpen, EISDIR};
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return Fail(FileError::CannotRead);
  }
  bytes.resize(maxBytes);
  std::size_t done = 0;
  while (done < maxBytes) {
    const ssize_t n = ::read(fd.Get(), bytes.data() + done, maxBytes - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const FileStatus status = Fail(FileError::CannotRead);
      bytes.clear();
      return status;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return {};
}

FileStatus ReplaceFileAtomically(const std::filesystem::path& link,
                                 std::span<const uint8_t> bytes) {
  // A symlinked file (say keymap.bin kept in a synced folder) is replaced where it really lives,
  // so the link keeps pointing at the new content.
  std::filesystem::path target = link;
  std::error_code error;
  if (std::filesystem::is_symlink(link, error)) {
    std::filesystem::path resolved = std::filesystem::weakly_canonical(link, error);
    if (!error) target = std::move(resolved);
  }
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  const std::string name = target.filename().string();
  RemoveStaleTemporaries(folder, name);

  // Keep the permissions of the file being replaced; a new file gets the usual 0644.
  struct stat existing {};
  const mode_t mode = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
                          ? (existing.st_mode & 07777)
                          : 0644;
  std::filesystem::path temporary;
  FileStatus status = WriteUnnamedThenLink(folder, name, mode, bytes, temporary);
  if (status.error == FileError::CannotOpen)
    status = WriteNamed(folder, name, mode, bytes, temporary);
  if (status.ok() && ::rename(temporary.c_str(), target.c_str()) != 0) {
    status = Fail(FileError::CannotReplace);
  }
  if (!status.ok()) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    return status;
  }
  SyncFolder(folder);
  return {};
}

}  // namespace tarsel
