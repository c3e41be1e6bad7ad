/*
 * Caches the pixels of drawn text labels, so a later pass can copy them instead of drawing.
 * LabelPass::DrawKept draws a label, finds the pixels the drawing touched and records them with a
 * hash of what lay beneath. LabelPixelCache::Learn takes such records, and LabelPass::Serve later
 * copies stored pixels where the target's pixels at that place hash the same. Entries read from
 * the file count as verified only when this process learned the same key, background and result.
 * The cache loads on the first Find or Learn and is written whole through ReplaceCacheFile from a
 * zero-interval timer.
 */
#include "qt/painting/label_pixel_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <utility>

#include <QtGlobal>

#include "qt/painting/cache_file_io.h"

namespace tarsel {

namespace {

// Layout, in this machine's byte order (the file never leaves it):
//   header: magic, count, reserved, payload bytes, payload checksum, reserved;
//   payload: per entry its key length, area (x, y, width, height), hash of the pixels beneath,
//            key and pixels.
constexpr std::array<char, 8> kMagic = {'T', 'R', 'S', 'L', 'L', 'B', 'L', '1'};
// Header: an 8-byte magic, count, reserved, the 64-bit payload size, the payload checksum and
// reserved, 32 bytes in all.
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 8 + 4 + 4;
// The file is read whole at each window's first pass: the labels of the main window and three
// dialogs take about 150 KB. A file claiming more is damaged; past these a save keeps
// the labels of this run first.
constexpr uint32_t kMaxEntries = 4096;
constexpr uint32_t kMaxKeyChars = 4096;
constexpr int32_t kMaxSide = 2048;
constexpr uint64_t kMaxPayloadBytes = 1ull << 20;

// Pixels are copied and hashed as uint32_t in device pixels, so only these two 32-bit formats at a
// pixel ratio of 1 are served or kept.
bool Supported(const QImage& target) {
  return (target.format() == QImage::Format_RGB32 ||
          target.format() == QImage::Format_ARGB32_Premultiplied) &&
         target.devicePixelRatio() == 1.0;
}

// The key as one string: the numbers first, then the face up to a separator no face name holds,
// then the text.
void EncodeKey(const LabelKey& key, QImage::Format format, std::u16string& out) {
  // Each number is clamped into one UTF-16 unit; fitWidth is shifted by one, so -1 becomes 0 and
  // stays apart from 0, which becomes 1. The format is part of the key, so entries for the two
  // supported formats never mix.
  const auto small = [](int v) { return static_cast<char16_t>(std::clamp(v, 0, 0xFFFF)); };
  out.clear();
  out += small(static_cast<int>(format));
  out += small(key.fitWidth + 1);
  out += small(static_cast<int>(key.elide));
  out += small(key.style.pixelHeight);
  out += small(key.style.weight);
  out += static_cast<char16_t>((key.colour.r << 8) | key.colour.g);
  out += static_cast<char16_t>(key.colour.b);
  out += key.style.face;
  // The NUL ends the face, so face "A" with text "Bc" cannot collide with face "AB" with text "c".
  out += u'\0';
  out += key.text;
}

// A 64-bit hash of a block of pixels, stride in pixels.
uint64_t HashPixels(const uint32_t* first, std::size_t stride, int width, int height) {
  // Width and height are mixed into the start, so blocks of different shapes give different
  // hashes; an empty block hashes to this starting value alone.
  uint64_t h = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(width) << 32 | uint32_t(height));
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = first + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      h = (h ^ row[x]) * 0xBF58476D1CE4E5B9ull;
      h ^= h >> 31;
    }
  }
  return h;
}

const uint32_t* PixelAt(const QImage& image, int x, int y) {
  // x and y must lie inside image; nothing here checks them.
  return reinterpret_cast<const uint32_t*>(image.constScanLine(y)) + x;
}

std::size_t Stride(const QImage& image) {
  // Scan lines may be padded, so the stride comes from bytesPerLine, counted in whole pixels.
  return static_cast<std::size_t>(image.bytesPerLine()) / sizeof(uint32_t);
}

uint64_t HashArea(const QImage& image, const QRect& area) {
  // An empty area has no first pixel to point at, so it is hashed with no pointer and no sides.
  if (area.isEmpty()) return HashPixels(nullptr, 0, 0, 0);
  return HashPixels(PixelAt(image, area.x(), area.y()), Stride(image), area.width(), area.height());
}

std::vector<uint32_t> CopyArea(const QImage& image, const QRect& area) {
  // Rows are packed tightly, width pixels each, unlike the image's scan lines.
  std::vector<uint32_t> out(static_cast<std::size_t>(area.width()) * area.height());
  for (int y = 0; y < area.height(); ++y) {
    const uint32_t* row = PixelAt(image, area.x(), area.y() + y);
    std::copy(row, row + area.width(), out.begin() + static_cast<std::ptrdiff_t>(y) * area.width());
  }
  return out;
}

void PutArea(QImage& image, const QRect& area, const std::vector<uint32_t>& pixels) {
  for (int y = 0; y < area.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(area.y() + y)) + area.x();
    const auto from = pixels.begin() + static_cast<std::ptrdiff_t>(y) * area.width();
    std::copy(from, from + area.width(), row);
  }
}

uint64_t HashKey(const std::u16string& key) {
  return std::hash<std::u16string>{}(key);
}

}  // namespace

LabelPixelCache::LabelPixelCache() = default;
LabelPixelCache::~LabelPixelCache() = default;

void LabelPixelCache::KeepIn(std::filesystem::path file) {
  file_ = std::move(file);
  // Release drops entries from any earlier file. The timer exists only from here on, so SaveSoon
  // does nothing before KeepIn.
  Release();
  saveTimer_ = std::make_unique<QTimer>();
  saveTimer_->setSingleShot(true);
  // With an interval of 0, the save runs once control returns to the event loop, so several
  // SaveSoon calls in one pass make one save; Release afterwards frees the entries until the next
  // Find or Learn.
  saveTimer_->setInterval(0);
  QObject::connect(saveTimer_.get(), &QTimer::timeout, [this] {
    Save();
    Release();
  });
}

void LabelPixelCache::SaveSoon() {
  if (saveTimer_) saveTimer_->start();
}

uint64_t LabelPixelCache::Mark(const std::u16string& key, const Entry& e) {
  // Identifies one key, background and result for verified_; beneath and digest are scaled by
  // different constants before the xor, so equal values do not cancel.
  return HashKey(key) ^ (e.beneath * 0x9E3779B97F4A7C15ull) ^ (e.digest * 0xC2B2AE3D27D4EB4Full);
}

void LabelPixelCache::Release() {
  // Swapping frees the memory. With loaded_ false, the next Find or Learn reads the file again, so
  // it picks up what Save wrote; verified_ is left as it is.
  std::unordered_map<std::u16string, std::vector<Entry>>().swap(entries_);
  loaded_ = false;
  changed_ = false;
}

void LabelPixelCache::Load() {
  // Set first, so a missing or bad file is loaded once as empty rather than tried again at every
  // Find.
  loaded_ = true;
  if (file_.empty()) return;
  const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  std::vector<char> bytes;
  // The size is checked before the file is read whole into memory: at least a header, and at most
  // 1 MiB of payload beyond it. The comma expression resizes the buffer only after those checks
  // pass.
  const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    static_cast<uint64_t>(st.st_size) >= kHeaderBytes &&
                    static_cast<uint64_t>(st.st_size) <= kHeaderBytes + kMaxPayloadBytes &&
                    (bytes.resize(static_cast<std::size_t>(st.st_size)),
                     ReadFileAt(fd, bytes.data(), bytes.size(), 0));
  ::close(fd);
  if (!read) return;

  ByteReader head({bytes.data(), kHeaderBytes});
  std::array<char, 8> magic{};
  uint32_t count = 0, reserved = 0, checksum = 0, reserved2 = 0;
  uint64_t payloadBytes = 0;
  // The payload is everything past the header; it must match the recorded size and checksum before
  // any entry is parsed.
  const std::span<const char> payload(bytes.data() + kHeaderBytes, bytes.size() - kHeaderBytes);
  if (!head.Get(magic) || magic != kMagic || !head.Get(count) || !head.Get(reserved) ||
      !head.Get(payloadBytes) || !head.Get(checksum) || !head.Get(reserved2) ||
      count > kMaxEntries || payloadBytes != payload.size() ||
      CacheChecksum(0, payload.data(), payload.size()) != checksum) {
    return;
  }
  std::unordered_map<std::u16string, std::vector<Entry>> entries;
  ByteReader reader(payload);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t keyChars = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
    Entry e;
    std::span<const char> key, pixels;
    // Sides of 0 to 2048 and positions within ±2048 bound each entry; GetBytes refuses any length
    // past the payload's end, so a wrong key or pixel length fails here.
    if (!reader.Get(keyChars) || keyChars > kMaxKeyChars || !reader.Get(x) || !reader.Get(y) ||
        !reader.Get(w) || !reader.Get(h) || w < 0 || h < 0 || w > kMaxSide || h > kMaxSide ||
        x < -kMaxSide || x > kMaxSide || y < -kMaxSide || y > kMaxSide || !reader.Get(e.beneath) ||
        !reader.GetBytes(keyChars * sizeof(char16_t), key) ||
        !reader.GetBytes(static_cast<std::size_t>(w) * h * sizeof(uint32_t), pixels)) {
      return;
    }
    std::u16string k(keyChars, u'\0');
    // An empty span may carry no pointer at all, which memcpy must not be given.
    if (!key.empty()) std::memcpy(k.data(), key.data(), key.size());
    e.area = QRect(x, y, w, h);
    e.pixels.resize(static_cast<std::size_t>(w) * h);
    if (!pixels.empty()) std::memcpy(e.pixels.data(), pixels.data(), pixels.size());
    // The digest is not stored in the file; it is recomputed from the pixels read.
    e.digest = HashPixels(e.pixels.data(), static_cast<std::size_t>(w), w, h);
    // verified_ holds the marks Learn saw in this process, so an entry counts as verified only
    // when this run drew the same label over the same background with the same pixels.
    e.verified = verified_.contains(Mark(k, e));
    entries[std::move(k)].push_back(std::move(e));
  }
  // Bytes left over mean count disagreed with the payload, and the whole file is then ignored.
  if (!reader.AtEnd()) return;
  entries_ = std::move(entries);
}

std::vector<LabelPixelCache::Entry>* LabelPixelCache::Find(const std::u16string& key) {
  if (!loaded_) Load();
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

void LabelPixelCache::Learn(std::vector<DrawnLabel> drawn) {
  if (!loaded_) Load();
  for (DrawnLabel& d : drawn) {
    Entry fresh{d.area, d.beneath, d.digest, std::move(d.pixels), true, true};
    verified_.insert(Mark(d.key, fresh));
    // Each key keeps at most one entry per background hash: a label drawn over a new background
    // adds an entry, and over a known one it replaces the old entry when the result differs.
    std::vector<Entry>& list = entries_[std::move(d.key)];
    const auto same = std::find_if(list.begin(), list.end(),
                                   [&](const Entry& e) { return e.beneath == fresh.beneath; });
    if (same == list.end()) {
      list.push_back(std::move(fresh));
      changed_ = true;
    } else if (same->digest != fresh.digest || same->area != fresh.area ||
               same->pixels != fresh.pixels) {
      *same = std::move(fresh);
      changed_ = true;
    } else {
      // The result is the same as stored, so nothing new needs saving; the entry is only marked.
      same->verified = same->used = true;
    }
  }
}

void LabelPixelCache::ForgetUnverified() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Drops every entry that no draw in this process confirmed, and marks the cache as changed so
    // the next Save writes the file without them.
    std::erase_if(it->second, [](const Entry& e) { return !e.verified; });
    it = it->second.empty() ? entries_.erase(it) : std::next(it);
  }
  changed_ = true;
}

bool LabelPixelCache::Save() {
  // After one failed save, Save returns false without trying again, so the warning below appears
  // once.
  if (saveFailed_) return false;
  // Nothing needs writing when no file is set, nothing was loaded, or nothing changed since the
  // last save.
  if (file_.empty() || !loaded_ || !changed_) return true;
  // This run's labels first, then the others while they fit.
  struct Kept {
    const std::u16string* key;
    const Entry* entry;
  };
  std::vector<Kept> kept;
  // Two passes put the entries used in this run before the rest, so the limits below cut unused
  // entries first.
  for (const bool used : {true, false}) {
    for (const auto& [key, list] : entries_) {
      // Keys longer than Load accepts are never written.
      if (key.size() > kMaxKeyChars) continue;
      for (const Entry& e : list)
        if (e.used == used) kept.push_back({&key, &e});
    }
  }
  std::string payload;
  uint32_t count = 0;
  for (const Kept& k : kept) {
    const QRect& a = k.entry->area;
    // An entry takes 4 bytes of key length, 16 of area and 8 of background hash, then its key and
    // pixels. For example, a 20-character key with a 30 by 10 area takes 4 + 16 + 8 + 40 + 1200 =
    // 1268 bytes.
    const uint64_t bytes = 4 + 16 + 8 + k.key->size() * sizeof(char16_t) +
                           static_cast<uint64_t>(k.entry->pixels.size()) * sizeof(uint32_t);
    // break, not continue: once one entry does not fit, every later one is dropped as well, even a
    // smaller one.
    if (count == kMaxEntries || payload.size() + bytes > kMaxPayloadBytes) break;
    PutValue(payload, static_cast<uint32_t>(k.key->size()));
    PutValue(payload, static_cast<int32_t>(a.x()));
    PutValue(payload, static_cast<int32_t>(a.y()));
    PutValue(payload, static_cast<int32_t>(a.width()));
    PutValue(payload, static_cast<int32_t>(a.height()));
    PutValue(payload, k.entry->beneath);
    payload.append(reinterpret_cast<const char*>(k.key->data()), k.key->size() * sizeof(char16_t));
    payload.append(reinterpret_cast<const char*>(k.entry->pixels.data()),
                   k.entry->pixels.size() * sizeof(uint32_t));
    ++count;
  }
  std::string header(kMagic.data(), kMagic.size());
  PutValue(header, count);
  PutValue(header, uint32_t{0});
  PutValue(header, static_cast<uint64_t>(payload.size()));
  PutValue(header, CacheChecksum(0, payload.data(), payload.size()));
  PutValue(header, uint32_t{0});
  const bool saved = ReplaceCacheFile(file_, [&](int fd) {
    return WriteFileAll(fd, header.data(), header.size()) &&
           WriteFileAll(fd, payload.data(), payload.size());
  });
  if (!saved) {
    saveFailed_ = true;
    qWarning("tarsel: cannot keep the drawn labels in a file; they are drawn at every start");
    return false;
  }
  // Only a successful write clears changed_.
  changed_ = false;
  return true;
}

LabelPass::LabelPass(LabelPixelCache& cache, bool serve) : cache_(cache), serve_(serve) {}

bool LabelPass::Serve(const LabelKey& key, QImage& target, QPoint origin, const QRect& allowed) {
  // With serving off or an unsupported target, false is returned and the caller draws.
  if (!serve_ || !Supported(target)) return false;
  EncodeKey(key, target.format(), key_);
  std::vector<LabelPixelCache::Entry>* list = cache_.Find(key_);
  if (!list) return false;
  // Stored pixels are placed only where they fit inside both the image and allowed.
  const QRect bounds = target.rect() & allowed;
  for (LabelPixelCache::Entry& e : *list) {
    const QRect at = e.area.translated(origin);
    // An empty area stands for a label that touched nothing; its background hash is the fixed
    // empty one, so it matches anywhere and copies nothing.
    if (!e.area.isEmpty() && !bounds.contains(at)) continue;
    // The first entry whose place in the target now hashes to its stored background wins, and its
    // pixels are what drawing there produced before.
    if (HashArea(target, at) != e.beneath) continue;
    if (!e.area.isEmpty()) PutArea(target, at, e.pixels);
    e.used = true;
    // An entry served without confirmation is noted in unverified_ with its key, background and
    // result.
    if (!e.verified) unverified_.push_back({key_, e.beneath, e.digest});
    return true;
  }
  return false;
}

void LabelPass::DrawKept(const LabelKey& key, QImage& target, QPainter& painter, QPoint origin,
                         const QRect& box, const QRect& allowed, const Draw& draw) {
  // The text's box with room for glyphs that reach past it; a label whose drawing reaches the
  // edge of that room is not kept, since what it touched beyond is unknown.
  const int room = 2 + box.height() / 4;
  const QRect around = box.adjusted(-room, -room, room, room).translated(origin);
  if (!Supported(target) || box.isEmpty() || !(target.rect() & allowed).contains(around) ||
      !painter.transform().isIdentity()) {
    draw(painter, origin);
    return;
  }
  // The pixels before drawing, used to see what the draw changed and to hash the background.
  const std::vector<uint32_t> before = CopyArea(target, around);
  draw(painter, origin);

  // Every pixel the label may touch, whatever lies beneath: where it puts any coverage on an empty
  // picture, and where it changed this one (which also covers coverage spread by subpixel
  // smoothing, drawn only on opaque targets).
  QImage alone(around.size(), QImage::Format_ARGB32_Premultiplied);
  alone.fill(Qt::transparent);
  {
    QPainter p(&alone);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // The same drawing on transparency, shifted so that the room's corner is at 0,0.
    draw(p, origin - around.topLeft());
  }
  int left = around.width(), top = around.height(), right = -1, bottom = -1;
  for (int y = 0; y < around.height(); ++y) {
    const uint32_t* covered = PixelAt(alone, 0, y);
    const uint32_t* now = PixelAt(target, around.x(), around.y() + y);
    const uint32_t* was = before.data() + static_cast<std::size_t>(y) * around.width();
    for (int x = 0; x < around.width(); ++x) {
      // A pixel counts when the drawing alone covered it or when the real draw changed it.
      if (covered[x] == 0 && now[x] == was[x]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  DrawnLabel drawn;
  EncodeKey(key, target.format(), drawn.key);
  if (right >= 0) {
    // One pixel of margin is added around the touched box. If that margin crosses the room's edge,
    // as when x = 0 was touched, the drawing may have reached pixels no one watched, so nothing is
    // kept.
    const QRect area = QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-1, -1, 1, 1);
    if (!QRect(QPoint(0, 0), around.size()).contains(area)) return;
    // The background hash covers the area as it was before drawing, using the room's width as the
    // stride.
    drawn.beneath =
        HashPixels(before.data() + static_cast<std::size_t>(area.y()) * around.width() + area.x(),
                   static_cast<std::size_t>(around.width()), area.width(), area.height());
    // The area is stored relative to origin, so Serve can place it at any origin.
    drawn.area = area.translated(around.topLeft() - origin);
    drawn.pixels = CopyArea(target, area.translated(around.topLeft()));
    drawn.digest = HashPixels(drawn.pixels.data(), static_cast<std::size_t>(area.width()),
                              area.width(), area.height());
  } else {
    // Nothing was touched: the entry gets an empty area with the fixed empty hashes, so Serve
    // matches it anywhere.
    drawn.beneath = HashArea(target, QRect());
    drawn.digest = HashPixels(nullptr, 0, 0, 0);
  }
  // The record only goes into drawn_; nothing reaches the cache from here.
  drawn_.push_back(std::move(drawn));
}

bool LabelPass::Contradicts(const std::vector<Served>& served) const {
  return std::any_of(drawn_.begin(), drawn_.end(), [&](const DrawnLabel& d) {
    return std::any_of(served.begin(), served.end(), [&](const Served& s) {
      // A served label contradicts this pass when a draw of the same key over the same background
      // gave different pixels.
      return s.key == d.key && s.beneath == d.beneath && s.digest != d.digest;
    });
  });
}

}  // namespace tarsel
