/*
 * Finds skin pictures on disk without regard to case and keeps each decoded image under its
 * resolved path, together with the file's modification time and size. Get goes through a memo of
 * names while a Pass is open and straight to Lookup otherwise. Lookup resolves the name through
 * Resolve, checks the file and decodes it again only when its time or size changed. Resolve walks
 * the name one component at a time through FindInFolder, which keeps one listing per folder and
 * reads it again when the folder's modification time moves.
 */
#include "picture_cache.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <utility>

#include "png_decode.h"

namespace tarsel {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // Lowers byte by byte; the cast to unsigned char keeps bytes above 0x7F valid arguments to
  // std::tolower.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool StatFile(const std::string& path, int64_t& modified, int64_t& size) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // Nanoseconds in one number: 2 s and 5 ns become 2000000005.
  modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  size = static_cast<int64_t>(st.st_size);
  return true;
}

}  // namespace

QImage PictureCache::Decode(const std::string& path) {
  // PNG files directly; the toolkit's readers for the built-in resources and other formats.
  if (path.empty() || path.front() != ':') {
    if (std::optional<QImage> png = DecodeOpaquePng(path)) return *png;
  }
  QImage decoded(QString::fromStdString(path));
  if (decoded.isNull()) return {};
  // Keep the colour the file stores under transparent pixels: no premultiplication, then mark
  // every pixel opaque so copies never blend.
  // Converted in place (no copy when the file already is ARGB32).
  QImage image = std::move(decoded).convertToFormat(QImage::Format_ARGB32);
  const int width = image.width();  // read once: the call is not inlined into the pixel loop
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Setting the alpha byte keeps the colour under it: 0x00336699 becomes 0xFF336699.
    for (int x = 0; x < width; ++x) line[x] |= 0xFF000000u;
  }
  // Relabels the pixels as RGB32 without converting them.
  image.reinterpretAsFormat(QImage::Format_RGB32);
  return image;
}

const std::string* PictureCache::FindInFolder(const std::string& folder,
                                              const std::string& component) {
  int64_t modified = 0, size = 0;
  // A folder that cannot be checked resolves nothing.
  if (!StatFile(folder, modified, size)) return nullptr;
  // A new listing starts with modified at -1, so the folder is always read on its first use.
  Listing& listing = folders_[folder];
  if (listing.modified != modified) {
    listing.byLowerName.clear();
    listing.modified = modified;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (dir) {
      // If the folder cannot be opened, the listing stays empty until the folder's time changes.
      while (dirent* e = ::readdir(dir.get())) {
        // The first spelling wins when two names differ only in case.
        listing.byLowerName.emplace(Lower(e->d_name), e->d_name);
      }
    }
  }
  auto it = listing.byLowerName.find(Lower(component));
  return it == listing.byLowerName.end() ? nullptr : &it->second;
}

// Each part of name is replaced by its spelling on disk. For example, folder "skins/a" and name
// "IMG/Key.png", with "img/key.png" on disk, give "skins/a/img/key.png". Any missing part gives an
// empty path.
std::string PictureCache::Resolve(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  std::size_t start = 0;
  while (start < name.size()) {
    const std::size_t slash = name.find('/', start);
    const std::string component(name.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    start = slash == std::string_view::npos ? name.size() : slash + 1;
    // Empty, "." and ".." parts are skipped, so a name never leaves folder.
    if (component.empty() || component == "." || component == "..") continue;
    const std::string* actual = FindInFolder(path, component);
    if (!actual) return {};
    path += *actual;
    if (start < name.size()) path += '/';
  }
  return path;
}

PictureCache::Pass::Pass(PictureCache& cache) : cache_(cache) {
  ++cache_.passDepth_;
}

PictureCache::Pass::~Pass() {
  // Only the outermost pass clears the memo, so nested passes share what the outer one found.
  if (--cache_.passDepth_ == 0) cache_.seenInPass_.clear();
}

void PictureCache::Release() {
  // Refused while a pass is open, because the pointers Get handed out point into pictures_.
  if (passDepth_ > 0) return;
  // Swapped with empty maps: clear() would keep the buckets' memory.
  std::unordered_map<std::string, Entry>().swap(pictures_);
  std::unordered_map<std::string, Listing>().swap(folders_);
  std::unordered_map<std::string, const QImage*>().swap(seenInPass_);
}

const QImage* PictureCache::Get(const std::string& folder, std::string_view name) {
  // Outside a pass, every call checks the disk again.
  if (passDepth_ == 0) return Lookup(folder, name);
  passKey_.assign(folder);
  passKey_ += '\n';
  passKey_.append(name);
  // The key is the name as written, so two spellings of one name make two memo entries that share
  // the same decoded entry. A missing picture is remembered too, as nullptr.
  if (auto it = seenInPass_.find(passKey_); it != seenInPass_.end()) return it->second;
  const QImage* image = Lookup(folder, name);
  // Pointers to unordered_map values stay valid as the map grows, so remembered results stay
  // usable until Release.
  seenInPass_.emplace(passKey_, image);
  return image;
}

const QImage* PictureCache::Lookup(const std::string& folder, std::string_view name) {
  const std::string path = Resolve(folder, name);
  if (path.empty()) return nullptr;
  int64_t modified = 0, size = 0;
  if (!StatFile(path, modified, size)) return nullptr;
  Entry& entry = pictures_[path];
  // The picture is decoded again when either the time or the size differs.
  if (entry.modified != modified || entry.size != size) {
    entry.image = Decode(path);
    entry.modified = modified;
    entry.size = size;
  }
  // A file that fails to decode keeps its entry, so it is not decoded again until it changes.
  return entry.image.isNull() ? nullptr : &entry.image;
}

}  // namespace tarsel
