#include "resident_pages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tarsel {

namespace {

struct Mapping {
  uintptr_t start = 0;
  uintptr_t end = 0;
  bool clean = false;  // from its header: a regular file, read-only
  long rssKiB = -1;
  long anonymousKiB = -1;
  bool lockedOrSpecial = false;
};

// Less than this resident in a run of neighbouring mappings is not worth a call.
constexpr long kWorthACallKiB = 64;

bool Clean(const Mapping& m) {
  return m.clean && m.rssKiB >= 0 && m.anonymousKiB == 0 && !m.lockedOrSpecial;
}

// "start-end perms offset dev inode path": only a named, still existing regular file outside
// /dev, mapped without write permission, is a candidate.
Mapping ParseHeader(const std::string& line) {
  Mapping m;
  std::istringstream in(line);
  std::string range, perms, offset, device, path;
  unsigned long inode = 0;
  in >> range >> perms >> offset >> device >> inode;
  std::getline(in >> std::ws, path);
  unsigned long long start = 0, end = 0;
  if (std::sscanf(range.c_str(), "%llx-%llx", &start, &end) != 2) return m;
  m.start = static_cast<uintptr_t>(start);
  m.end = static_cast<uintptr_t>(end);
  const bool deleted = path.size() >= 10 && path.compare(path.size() - 10, 10, " (deleted)") == 0;
  m.clean = perms.size() == 4 && perms[1] != 'w' && inode != 0 && !path.empty() &&
            path.front() == '/' && path.rfind("/dev/", 0) != 0 && path.rfind("/memfd:", 0) != 0 &&
            !deleted;
  return m;
}

long FieldKiB(const std::string& line) {
  const std::size_t colon = line.find(':');
  return colon == std::string::npos ? -1 : std::stol(line.substr(colon + 1));
}

// Adds the resident pages of [start, end) to ranges, from the page map (bit 63: present);
// the whole mapping when the page map cannot say.
void AddResidentRanges(int pagemap, uintptr_t start, uintptr_t end, std::vector<uint64_t>& entries,
                       std::vector<PageRange>& ranges) {
  static const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t count = (end - start) / page;
  entries.resize(count);
  const auto bytes = static_cast<ssize_t>(count * sizeof(uint64_t));
  if (pagemap < 0 || ::pread(pagemap, entries.data(), static_cast<std::size_t>(bytes),
                             static_cast<off_t>(start / page * sizeof(uint64_t))) != bytes) {
    ranges.push_back({start, end});
    return;
  }
  for (std::size_t i = 0; i < count;) {
    if (!(entries[i] >> 63)) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < count && (entries[j] >> 63)) ++j;
    ranges.push_back({start + i * page, start + j * page});
    i = j;
  }
}

}  // namespace

std::optional<ReleasedPages> ReleaseCleanFilePages() {
  std::ifstream smaps("/proc/self/smaps");
  if (!smaps) return std::nullopt;
  // Read whole before changing anything: the madvise calls change the file being read.
  std::vector<Mapping> mappings;
  std::string line;
  while (std::getline(smaps, line)) {
    if (line.empty()) continue;
    const bool header = line.find(':') == std::string::npos || line.find(' ') < line.find(':');
    if (header && line.find('-') < line.find(' ')) {
      mappings.push_back(ParseHeader(line));
      continue;
    }
    if (mappings.empty()) continue;
    Mapping& m = mappings.back();
    if (line.rfind("Rss:", 0) == 0) {
      m.rssKiB = FieldKiB(line);
    } else if (line.rfind("Anonymous:", 0) == 0) {
      m.anonymousKiB = FieldKiB(line);
    } else if (line.rfind("Locked:", 0) == 0) {
      if (FieldKiB(line) != 0) m.lockedOrSpecial = true;
    } else if (line.rfind("VmFlags:", 0) == 0) {
      // Locked, I/O or raw page-frame mappings are not the file's pages to drop.
      const std::string flags = line.substr(8) + ' ';
      for (const char* flag : {" lo ", " io ", " pf ", " wr "}) {
        if (flags.find(flag) != std::string::npos) m.lockedOrSpecial = true;
      }
    }
  }
  if (mappings.empty()) return std::nullopt;

  ReleasedPages released;
  const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  std::vector<uint64_t> entries;
  for (std::size_t i = 0; i < mappings.size();) {
    if (!Clean(mappings[i])) {
      ++i;
      continue;
    }
    // Neighbouring mappings (a library's code and its read-only data) go in one call: each call
    // also flushes the other processors' address caches, which costs more than the pages.
    std::size_t j = i;
    long kib = 0;
    while (j < mappings.size() && Clean(mappings[j]) &&
           (j == i || mappings[j].start == mappings[j - 1].end)) {
      kib += mappings[j].rssKiB;
      ++j;
    }
    const uintptr_t start = mappings[i].start;
    const uintptr_t end = mappings[j - 1].end;
    const std::size_t count = j - i;
    i = j;
    if (kib < kWorthACallKiB) continue;
    const std::size_t before = released.resident.size();
    AddResidentRanges(pagemap, start, end, entries, released.resident);
    if (::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED) == 0) {
      released.mappings += count;
      released.kib += static_cast<std::size_t>(kib);
    } else {
      released.resident.resize(before);
    }
  }
  if (pagemap >= 0) ::close(pagemap);
  return released;
}

void RestoreFilePages(const ReleasedPages& released) {
#ifdef MADV_POPULATE_READ
  for (const PageRange& range : released.resident) {
    // Fails harmlessly where the range is no longer mapped, or on a kernel before 5.14: the
    // pages then come back one fault at a time, as they would have anyway.
    ::madvise(reinterpret_cast<void*>(range.start), range.end - range.start, MADV_POPULATE_READ);
  }
#else
  (void)released;
#endif
}

}  // namespace tarsel
