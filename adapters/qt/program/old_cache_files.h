// What earlier versions kept in the user's cache folder: decoded skin pictures and drawn labels
// (tarsel/pictures.bin and tarsel/labels.bin, and the temporaries a save killed half-way left
// beside them). Nothing is kept there any more; a start removes what is left.
#pragma once

#include <filesystem>

namespace tarsel {

// Removes those files from cacheHome/tarsel, then that folder when nothing else is in it. A file
// that cannot be removed stays (it only takes room) and the next start tries again; with an
// empty cacheHome nothing is done.
void RemoveOldCacheFiles(const std::filesystem::path& cacheHome);

}  // namespace tarsel
