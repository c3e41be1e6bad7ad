#include "profiles/working_files.h"

#include <algorithm>
#include <system_error>

#include "config/keymap_file.h"
#include "macro/macro_library.h"
#include "profiles/profile_folder.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;

// The path with every link and "." or ".." resolved as far as it exists.
fs::path Resolved(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) absolute = path;
  fs::path resolved = fs::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : resolved;
}

bool InsideOrEqual(const fs::path& folder, const fs::path& path) {
  const auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return f == folder.end();
}

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

}  // namespace

bool WouldReplaceWorkingFile(const fs::path& dataFolder, const fs::path& target) {
  const fs::path resolved = Resolved(target);
  for (const fs::path& own : {KeymapFilePath(dataFolder), dataFolder / kMacroFileName}) {
    if (resolved == Resolved(own) || SameFile(target, own)) return true;
  }
  const fs::path configure = ProfileFolderOf(dataFolder);
  if (InsideOrEqual(Resolved(configure), resolved)) return true;
  // A hard link has no path of its own to compare: look for the file itself among the profiles.
  std::error_code error;
  for (fs::directory_iterator it(configure, error), end; !error && it != end; it.increment(error)) {
    if (SameFile(target, it->path())) return true;
  }
  return false;
}

}  // namespace tarsel
