#include "resident_pages.h"

#include <sys/mman.h>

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
  long rssKiB = 0;
  long anonymousKiB = -1;
  bool lockedOrSpecial = false;
};

bool CanRelease(const Mapping& m) {
  return m.clean && m.rssKiB > 0 && m.anonymousKiB == 0 && !m.lockedOrSpecial;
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
      std::istringstream flags(line.substr(8));
      for (std::string flag; flags >> flag;) {
        if (flag == "lo" || flag == "io" || flag == "pf" || flag == "wr") m.lockedOrSpecial = true;
      }
    }
  }
  if (mappings.empty()) return std::nullopt;

  ReleasedPages released;
  for (const Mapping& m : mappings) {
    if (!CanRelease(m)) continue;
    if (::madvise(reinterpret_cast<void*>(m.start), m.end - m.start, MADV_DONTNEED) == 0) {
      ++released.mappings;
      released.kib += static_cast<std::size_t>(m.rssKiB);
    }
  }
  return released;
}

}  // namespace tarsel
