// Giving back the memory pages a resting program holds only as copies of files: its own code and
// its libraries' code, read-only data and fonts. They stay in the system's page cache (shared,
// reclaimable) and come back on the next touch, so nothing is lost or read from disk again; the
// process simply stops counting them while it waits hidden in the tray.
#pragma once

#include <cstddef>
#include <optional>

namespace tarsel {

struct ReleasedPages {
  std::size_t mappings = 0;  // how many file mappings were given back
  std::size_t kib = 0;       // how much of them was resident
};

// Drops from the process's resident set the pages of every regular-file mapping that cannot hold
// anything but the file's own bytes: not writable, never copied on write, not locked, not a
// device. nullopt when the process's map cannot be read.
std::optional<ReleasedPages> ReleaseCleanFilePages();

}  // namespace tarsel
