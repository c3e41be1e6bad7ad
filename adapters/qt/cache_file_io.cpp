/*
 * Low-level helpers for cache files: a CRC-32 over buffers of any size, reads and writes that
 * retry until every byte is done, and the replacement of a file by writing a temporary beside it
 * and renaming it over the original.
 */
#include "cache_file_io.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>

#include "config/user_folders.h"

namespace tarsel {

uint32_t CacheChecksum(uint32_t crc, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const Bytef*>(data);
  while (bytes > 0) {
    // zlib's crc32 takes a uInt length, so large buffers are fed in pieces of at most 1 GiB. A 3
    // GiB buffer takes three calls.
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
    if (n < 0 && errno == EINTR) continue;
    // A read of zero bytes means the file ended before all bytes came, which counts as failure.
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
    const ssize_t n = ::write(fd, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    bytes -= static_cast<std::size_t>(n);
  }
  return true;
}

int OpenCacheFileReplacement(const std::filesystem::path& file, std::filesystem::path& temporary) {
  if (CreatePrivateFolders(file.parent_path()) != 0) return -1;
  // The process id in the name keeps two processes that replace the same file from sharing one
  // temporary.
  temporary = file.string() + ".new." + std::to_string(static_cast<long>(::getpid()));
  return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

bool FinishCacheFileReplacement(int fd, bool written, const std::filesystem::path& temporary,
                                const std::filesystem::path& file) {
  const bool ok = (::close(fd) == 0) && written;
  if (!ok || ::rename(temporary.c_str(), file.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace tarsel
