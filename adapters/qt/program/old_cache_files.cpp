#include "qt/program/old_cache_files.h"

#include <array>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tarsel {

namespace {

constexpr std::array<std::string_view, 2> kOldFiles = {"pictures.bin", "labels.bin"};

// "pictures.bin" itself, or a temporary of it ("pictures.bin.new.1234").
bool IsOldFile(const std::string& name) {
  for (std::string_view file : kOldFiles) {
    if (name == file) return true;
    const std::string temporary = std::string(file) + ".new.";
    if (name.size() > temporary.size() && name.starts_with(temporary)) return true;
  }
  return false;
}

}  // namespace

void RemoveOldCacheFiles(const std::filesystem::path& cacheHome) {
  if (cacheHome.empty()) return;
  const std::filesystem::path folder = cacheHome / "tarsel";
  std::error_code error;
  // Most starts end here: there is no such folder.
  std::filesystem::directory_iterator entry(folder, error);
  if (error) return;
  std::vector<std::filesystem::path> old;
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    if (IsOldFile(entry->path().filename().string())) old.push_back(entry->path());
  }
  for (const std::filesystem::path& file : old) std::filesystem::remove(file, error);
  // Only when empty: anything else there is not ours to remove.
  std::filesystem::remove(folder, error);
}

}  // namespace tarsel
