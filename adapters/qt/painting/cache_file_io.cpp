/*
 * Low-level helpers shared by the cache files: a zlib CRC-32 fed in bounded chunks, read and write
 * loops that carry on after signals and short transfers, and a whole-file replacement by rename.
 * Before each replacement, ReplaceCacheFile clears temporaries left by processes that no longer
 * exist. The write callback gets a fresh descriptor that ReplaceCacheFile closes afterwards, so
 * the callback must not close it.
 */
#include "qt/painting/cache_file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "config/user_folders.h"

namespace tarsel {

uint32_t CacheChecksum(uint32_t crc, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const Bytef*>(data);
  while (bytes > 0) {
    // crc32 takes its length as uInt, so larger buffers go in pieces of at most 1 GiB; for
    // example, 3 GiB takes three calls, each continuing the running CRC.
    const auto chunk = static_cast<uInt>(std::min<std::size_t>(bytes, 1u << 30));
    crc = static_cast<uint32_t>(crc32(crc, p, chunk));
    p += chunk;
    bytes -= chunk;
  }
  return crc;
}

bool ReadFileAt(int fd, void* into, std::size_t bytes, uint64_t offset) {
  auto* p = static_cast<char*>(into);
  while (bytes > 0) {
    const ssize_t n = ::pread(fd, p, bytes, static_cast<off_t>(offset));
    // A signal that arrives before any byte is read makes the read retry at the same offset; a
    // return of 0 means end of file, so a file shorter than offset + bytes fails.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    bytes -= static_cast<std::size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool WriteFileAll(int fd, const void* from, std::size_t bytes) {
  const auto* p = static_cast<const char*>(from);
  while (bytes > 0) {
    // A short write continues from where it stopped; a zero return counts as failure, so the loop
    // cannot spin.
    const ssize_t n = ::write(fd, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    bytes -= static_cast<std::size_t>(n);
  }
  return true;
}

namespace {

// The process id in a temporary's name ("pictures.bin.new.1234"), or 0 when the name is not one.
long SaverOf(const std::string& name, const std::string& prefix) {
  // The name must be the prefix plus 1 to 9 characters, all digits. For example,
  // "pictures.bin.new.1234" gives 1234, while "pictures.bin.new." and "pictures.bin.new.12a" give
  // 0.
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 ||
      name.compare(0, prefix.size(), prefix) != 0) {
    return 0;
  }
  long pid = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid;
}

// A saver killed half-way leaves its temporary behind, up to a megabyte each time. One whose
// process is gone will never rename it; one still running (another instance saving now) is left.
void RemoveAbandonedReplacements(const std::filesystem::path& file) {
  const std::string prefix = file.filename().string() + ".new.";
  std::error_code error;
  std::filesystem::directory_iterator entry(file.parent_path(), error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const long pid = SaverOf(entry->path().filename().string(), prefix);
    // Skips names that do not match and this process's own temporary, which the caller is about to
    // write again.
    if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
    // kill with signal 0 only probes: success or EPERM means the process still exists, so only
    // ESRCH marks the temporary as abandoned.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    if (entry->is_regular_file(ignored)) ::unlink(entry->path().c_str());
  }
}

}  // namespace

bool ReplaceCacheFile(const std::filesystem::path& file, const std::function<bool(int)>& write) {
  // Any non-zero result from CreatePrivateFolders counts as failure, and nothing is written.
  if (CreatePrivateFolders(file.parent_path()) != 0) return false;
  RemoveAbandonedReplacements(file);
  const std::filesystem::path temporary =
      file.string() + ".new." + std::to_string(static_cast<long>(::getpid()));
  // O_TRUNC discards whatever an earlier save by this process left in its own temporary; mode 0600
  // keeps it to the user.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = write(fd);
  // The descriptor is closed whatever write returned; a failing close also fails the save, because
  // write errors can first show up there.
  const bool ok = (::close(fd) == 0) && written;
  // On any failure the temporary is removed and file stays as it was; the rename replaces file in
  // one step within the same folder.
  if (!ok || ::rename(temporary.c_str(), file.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace tarsel
