/*
 * Decodes skin and built-in pictures into OpaquePicture and keeps them by resolved path, decoding
 * a file again when its version changes. Names are resolved component by component,
 * case-insensitively, against cached folder listings. Each listing is read again when its folder's
 * modification time changes. Inside a Pass, Get also remembers each folder-and-name result, null
 * included, so repeated lookups in one paint skip the resolving and version checks. Release frees
 * everything, except while a Pass is open, since remembered and returned pointers point into the
 * maps. DecodeFolder decodes a folder's PNG files up front, and Adopt stores them under the paths
 * Lookup resolves to.
 */
#include "qt/painting/picture_cache.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QImage>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "config/text_trim.h"
#include "qt/painting/png_decode.h"

namespace tarsel {

namespace {

// Maps each built-in picture to its Qt resource path; a value outside the switch gives an empty
// path.
std::string ResourcePath(ResourcePicture picture) {
  switch (picture) {
    case ResourcePicture::EventPressIcon:
      return ":/tarsel/event_press.png";
    case ResourcePicture::EventDelayIcon:
      return ":/tarsel/event_delay.png";
    case ResourcePicture::EventReleaseIcon:
      return ":/tarsel/event_release.png";
    case ResourcePicture::ListBackground:
      return ":/tarsel/list_background.png";
    case ResourcePicture::SliderTrackEmpty:
      return ":/tarsel/slider_track_empty.png";
    case ResourcePicture::SliderTrackFilled:
      return ":/tarsel/slider_track_filled.png";
    case ResourcePicture::AppIcon:
      return ":/tarsel/tarsel.png";
    case ResourcePicture::TreeCollapsed:
      return ":/tarsel/tree_collapsed.png";
    case ResourcePicture::TreeExpanded:
      return ":/tarsel/tree_expanded.png";
  }
  return {};
}

// Modification time in nanoseconds, or -1 when the folder cannot be stat'ed; FindInFolder compares
// it to tell whether its listing is stale.
int64_t FolderModified(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

PictureCache::PictureCache() = default;
PictureCache::~PictureCache() = default;

OpaquePicture PictureCache::Decode(const std::string& path) {
  // PNG files directly, the built-in ones from memory: the toolkit's reader would load every
  // image format's plugin first. The toolkit's readers for other formats.
  if (path.empty() || path.front() != ':') {
    // A path without the ':' resource prefix is read from disk; when the PNG decoder gives
    // nothing, the QImage reader below is tried.
    if (std::optional<OpaquePicture> png = DecodeOpaquePng(path)) return std::move(*png);
  } else {
    QFile file(QString::fromStdString(path));
    // A resource that cannot be opened gives a null picture without trying the QImage reader.
    if (!file.open(QIODevice::ReadOnly)) return {};
    if (std::optional<OpaquePicture> png = DecodeOpaquePngData(file.readAll())) {
      return std::move(*png);
    }
  }
  QImage decoded(QString::fromStdString(path));
  if (decoded.isNull()) return {};
  // Keep the colour the file stores under transparent pixels: no premultiplication, then mark
  // every pixel opaque so copies never blend.
  // Converted in place (no copy when the file already is ARGB32).
  QImage image = std::move(decoded).convertToFormat(QImage::Format_ARGB32);
  OpaquePicture::Builder builder(image.width(), image.height());
  std::vector<QRgb> row(static_cast<std::size_t>(std::max(0, image.width())));
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    std::transform(line, line + image.width(), row.begin(),
                   [](QRgb pixel) { return pixel | 0xFF000000u; });
    builder.AddRow(row.data());
  }
  return builder.Finish();
}

std::vector<PictureCache::Decoded> PictureCache::DecodeFolder(const std::string& folder) {
  std::string base = folder;
  // Adds the same trailing slash Resolve adds, so the paths match the keys Lookup uses for
  // single-component names.
  if (!base.empty() && base.back() != '/') base += '/';
  std::vector<std::string> names;
  {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(base.c_str()), ::closedir);
    if (!dir) return {};
    while (dirent* e = ::readdir(dir.get())) {
      const std::string_view name(e->d_name);
      // The suffix check ignores case, and a name that is just ".png" is skipped.
      if (name.size() > 4 && AsciiLower(name.substr(name.size() - 4)) == ".png") {
        names.emplace_back(name);
      }
    }
  }
  std::vector<Decoded> decoded;
  for (const std::string& name : names) {
    // The key the lookup makes for this file: the folder as asked, then the name on disk.
    std::string path = base + name;
    // The version before the decoding: a file replaced meanwhile is decoded again when used.
    const std::optional<FileVersion> version = VersionOf(path);
    // A file that disappeared after the listing is skipped.
    if (!version) continue;
    OpaquePicture picture = Decode(path);
    // Failed decodes are dropped here, so Lookup decodes those files itself when they are asked
    // for.
    if (!picture.isNull()) decoded.push_back({std::move(path), *version, std::move(picture)});
  }
  return decoded;
}

void PictureCache::Adopt(std::vector<Decoded> pictures) {
  for (Decoded& d : pictures) {
    // An existing entry for the same path is replaced, version included.
    pictures_.insert_or_assign(std::move(d.path), Entry{std::move(d.picture), d.version});
  }
}

OpaquePicture PictureCache::Decode(ResourcePicture picture) {
  return Decode(ResourcePath(picture));
}

const OpaquePicture* PictureCache::Resource(ResourcePicture picture) {
  auto it = resources_.find(picture);
  // A failed decode is stored as a null picture, so a missing resource is not decoded again on
  // every call.
  if (it == resources_.end()) it = resources_.emplace(picture, Decode(picture)).first;
  return it->second.isNull() ? nullptr : &it->second;
}

const std::string* PictureCache::FindInFolder(const std::string& folder,
                                              const std::string& component) {
  const int64_t modified = FolderModified(folder);
  if (modified < 0) return nullptr;
  Listing& listing = folders_[folder];
  // The folder is read again only when its time changes. If opendir fails, the listing stays empty
  // until the time changes again.
  if (listing.modified != modified) {
    listing.byLowerName.clear();
    listing.modified = modified;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (dir) {
      while (dirent* e = ::readdir(dir.get())) {
        // The first spelling wins when two names differ only in case.
        listing.byLowerName.emplace(AsciiLower(e->d_name), e->d_name);
      }
    }
  }
  auto it = listing.byLowerName.find(AsciiLower(component));
  // The pointer lives in folders_ and holds until the folder is read again or Release runs;
  // Resolve copies the name at once.
  return it == listing.byLowerName.end() ? nullptr : &it->second;
}

std::string PictureCache::Resolve(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  std::size_t start = 0;
  while (start < name.size()) {
    const std::size_t slash = name.find('/', start);
    const std::string component(name.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    start = slash == std::string_view::npos ? name.size() : slash + 1;
    // Empty, "." and ".." components are skipped, so "../a.png" is looked up as "a.png" inside
    // folder.
    if (component.empty() || component == "." || component == "..") continue;
    const std::string* actual = FindInFolder(path, component);
    // Any missing component gives an empty path. For folder "skin" and name "Img/Back.PNG", with
    // "img/back.png" on disk, the result is "skin/img/back.png".
    if (!actual) return {};
    path += *actual;
    // No slash follows the last component, even when name ends with one.
    if (start < name.size()) path += '/';
  }
  return path;
}

PictureCache::Pass::Pass(PictureCache& cache) : cache_(cache) {
  ++cache_.passDepth_;
}

PictureCache::Pass::~Pass() {
  // Only the outermost Pass clears the memo, so nested passes share it.
  if (--cache_.passDepth_ == 0) cache_.seenInPass_.clear();
}

void PictureCache::Release() {
  // Freeing now would leave dangling both the pointers in seenInPass_ and those already handed out
  // in this pass.
  if (passDepth_ > 0) return;
  // Swapped with empty maps: clear() would keep the buckets' memory.
  std::unordered_map<std::string, Entry>().swap(pictures_);
  std::unordered_map<std::string, Listing>().swap(folders_);
  std::unordered_map<ResourcePicture, OpaquePicture>().swap(resources_);
  std::unordered_map<std::string, const OpaquePicture*>().swap(seenInPass_);
}

const OpaquePicture* PictureCache::Get(const std::string& folder, std::string_view name) {
  // Outside a pass, every call resolves the name and checks the version again.
  if (passDepth_ == 0) return Lookup(folder, name);
  passKey_.assign(folder);
  passKey_ += '\n';
  passKey_.append(name);
  if (auto it = seenInPass_.find(passKey_); it != seenInPass_.end()) return it->second;
  const OpaquePicture* picture = Lookup(folder, name);
  // A null result is remembered too, so a missing picture costs one lookup per pass.
  seenInPass_.emplace(passKey_, picture);
  return picture;
}

const OpaquePicture* PictureCache::Lookup(const std::string& folder, std::string_view name) {
  const std::string path = Resolve(folder, name);
  if (path.empty()) return nullptr;
  const std::optional<FileVersion> key = VersionOf(path);
  if (!key) return nullptr;
  // Pointers to the map's values stay valid as it grows, since unordered_map does not move its
  // elements; they end at Release.
  Entry& entry = pictures_[path];
  // A changed version decodes again; a failed decode stays stored as null until the version
  // changes.
  if (entry.key != *key) {
    entry.key = *key;
    entry.picture = Decode(path);
  }
  return entry.picture.isNull() ? nullptr : &entry.picture;
}

}  // namespace tarsel
