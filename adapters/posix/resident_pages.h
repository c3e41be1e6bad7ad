// Giving back the memory pages a resting program holds only as copies of files: its own code and
// its libraries' code, read-only data and fonts. They stay in the system's page cache (shared,
// reclaimable) and come back on the next touch, so nothing is lost or read from disk again; the
// process simply stops counting them while it waits hidden in the tray.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarsel {

struct PageRange {
  uintptr_t start = 0;
  uintptr_t end = 0;
};

struct ReleasedPages {
  std::size_t mappings = 0;  // how many file mappings were given back
  std::size_t kib = 0;       // how much of them was resident
  // The pages that were resident, to map again in one go: page by page, each fault costs far
  // more (several times more in a virtual machine) than the whole range at once.
  std::vector<PageRange> resident;
};

// Drops from the process's resident set the pages of every regular-file mapping that cannot hold
// anything but the file's own bytes: not writable, never copied on write, not locked, not a
// device. nullopt when the process's map cannot be read.
std::optional<ReleasedPages> ReleaseCleanFilePages();

// Maps again what was given back, as far as it is still mapped: for a window about to show,
// whose drawing needs those pages at once. Pages already back, or no longer mapped, cost nothing.
void RestoreFilePages(const ReleasedPages& released);

}  // namespace tarsel
