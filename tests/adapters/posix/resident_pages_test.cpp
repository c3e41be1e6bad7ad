// File pages given back by a resting program: a read-only file mapping leaves the resident set
// and still reads the file's bytes; a mapping holding bytes of its own (written, copied on
// write) keeps every one of them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "posix/resident_pages.h"

namespace tarsel::testing {
namespace {

constexpr std::size_t kSize = 64 * 4096;

// The Rss of the mapping that starts at address, in KiB, from the process's own map.
long ResidentKiB(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  std::ostringstream start;
  start << std::hex << reinterpret_cast<uintptr_t>(address) << '-';
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    if (line.rfind(start.str(), 0) == 0) {
      inside = true;
    } else if (inside && line.rfind("Rss:", 0) == 0) {
      return std::stol(line.substr(4));
    }
  }
  return -1;
}

TEST(ResidentPages, MappingsHoldingTheirOwnBytesKeepThem) {
  char path[] = "/tmp/tarsel-pages-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  std::vector<unsigned char> bytes(kSize, 0x11);
  ASSERT_EQ(::write(fd, bytes.data(), kSize), static_cast<ssize_t>(kSize));

  auto* readOnly =
      static_cast<unsigned char*>(::mmap(nullptr, kSize, PROT_READ, MAP_PRIVATE, fd, 0));
  // Written once, then read-only again (as relocated data is): its pages are private copies.
  auto* copied = static_cast<unsigned char*>(
      ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0));
  auto* writable = static_cast<unsigned char*>(
      ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0));
  ASSERT_NE(readOnly, MAP_FAILED);
  ASSERT_NE(copied, MAP_FAILED);
  ASSERT_NE(writable, MAP_FAILED);
  std::memset(copied, 0x22, kSize);
  ASSERT_EQ(::mprotect(copied, kSize, PROT_READ), 0);
  std::memset(writable, 0x33, kSize);
  // Its first half read: what comes back is what was resident, not the whole mapping.
  volatile unsigned sum = 0;
  for (std::size_t i = 0; i < kSize / 2; i += 4096) sum = sum + readOnly[i];
  ASSERT_LT(ResidentKiB(readOnly), static_cast<long>(kSize * 3 / 4 / 1024));

  const std::optional<ReleasedPages> released = ReleaseCleanFilePages();
  ASSERT_TRUE(released.has_value());
  EXPECT_EQ(ResidentKiB(readOnly), 0) << "the file's own pages are given back";
  EXPECT_EQ(ResidentKiB(copied), static_cast<long>(kSize / 1024));
  EXPECT_EQ(ResidentKiB(writable), static_cast<long>(kSize / 1024));
  RestoreFilePages(*released);
  // Mapping a page may map its neighbours too: the half at least, far from the whole.
  EXPECT_GE(ResidentKiB(readOnly), static_cast<long>(kSize / 2 / 1024));
  EXPECT_LT(ResidentKiB(readOnly), static_cast<long>(kSize * 3 / 4 / 1024));
  for (std::size_t i = 0; i < kSize; ++i) {
    ASSERT_EQ(copied[i], 0x22) << i;
    ASSERT_EQ(writable[i], 0x33) << i;
    ASSERT_EQ(readOnly[i], 0x11) << i;
  }
  ::munmap(readOnly, kSize);
  ::munmap(copied, kSize);
  ::munmap(writable, kSize);
  ::close(fd);
  ::unlink(path);
}

}  // namespace
}  // namespace tarsel::testing
