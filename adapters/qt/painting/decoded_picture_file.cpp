/*
 * Keeps decoded pictures in one cache file. Open reads and checks the header and index once, on
 * the first Find or Save, and fills stored_. Find then reads one picture's payload at its offset
 * and checks its CRC. Save builds a new index from the added pictures plus the stored ones still
 * valid, and rewrites the whole file through ReplaceCacheFile, copying old payloads from the open
 * descriptor. Close drops the descriptor and the index, so the next call reads the new file.
 */
#include "qt/painting/decoded_picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "qt/painting/cache_file_io.h"

namespace tarsel {

namespace {

// Layout, in this machine's byte order (the file never leaves it):
//   header: magic, count, index bytes, index checksum, reserved, file bytes;
//   index: per picture a fixed part (key, offset, bytes, width, height, run count, checksum,
//          path length) and its path;
//   payload: per picture its row starts and runs, or its pixels.
constexpr std::array<char, 8> kMagic = {'T', 'R', 'S', 'L', 'P', 'I', 'C', '1'};
// Header: an 8-byte magic, four 32-bit fields (count, index bytes, index checksum, reserved) and
// the 64-bit file size, 32 bytes in all.
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 4 + 4 + 8;
// Each entry before its path: five 64-bit key fields, offset and bytes at 8 each, then width,
// height, run count, checksum and path length at 4 each, 76 bytes in all.
constexpr std::size_t kFixedEntryBytes = 5 * 8 + 8 + 8 + 4 + 4 + 4 + 4 + 4;
// Bounds that no skin comes near; a file claiming more is damaged.
constexpr uint32_t kMaxPictures = 4096;
// Also bounds what Save will write: 4096 entries with long paths can need more than 4 MiB of
// index, and Save then returns false.
constexpr uint32_t kMaxIndexBytes = 4u << 20;
constexpr int32_t kMaxSide = 16384;
constexpr uint32_t kMaxPathBytes = 4096;
// The file never grows past this: pictures beyond it are decoded as before.
constexpr uint64_t kMaxFileBytes = 64ull << 20;

// The size stored for a picture: 4 bytes per row start plus 8 per run when it is kept as runs,
// otherwise 4 bytes per pixel. For example, 100 by 50 pixels gives 20000 bytes.
uint64_t PayloadBytes(const OpaquePicture& picture) {
  if (picture.KeptAsRuns()) {
    return picture.RowStarts().size() * sizeof(uint32_t) + picture.Runs().size() * sizeof(uint64_t);
  }
  return static_cast<uint64_t>(picture.width()) * static_cast<uint64_t>(picture.height()) * 4;
}

// The picture's payload as one or more byte ranges, for checksums and writing.
template <typename Visit>
void ForEachPayloadPart(const OpaquePicture& picture, Visit visit) {
  if (picture.KeptAsRuns()) {
    visit(picture.RowStarts().data(), picture.RowStarts().size() * sizeof(uint32_t));
    visit(picture.Runs().data(), picture.Runs().size() * sizeof(uint64_t));
    return;
  }
  const QImage& pixels = picture.Pixels();
  const auto rowBytes = static_cast<std::size_t>(picture.width()) * 4;
  // Pixels are visited row by row, width * 4 bytes each, so padding at the end of a scan line
  // never reaches the file or the checksum.
  for (int y = 0; y < picture.height(); ++y) visit(pixels.constScanLine(y), rowBytes);
}

}  // namespace

DecodedPictureFile::DecodedPictureFile(std::filesystem::path file) : file_(std::move(file)) {}

DecodedPictureFile::~DecodedPictureFile() {
  Close();
}

// Swapping with an empty vector frees the index's memory rather than only clearing it; with
// opened_ false, the next Find or Save reads the file again.
void DecodedPictureFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  opened_ = false;
  std::vector<Stored>().swap(stored_);
}

void DecodedPictureFile::Open() {
  // Set first, so any early return below leaves stored_ empty and the file is not read again until
  // Close: a missing or damaged file simply acts as an empty cache.
  opened_ = true;
  fd_ = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  struct stat st {};
  char header[kHeaderBytes];
  uint32_t count = 0, indexBytes = 0, indexChecksum = 0, reserved = 0;
  uint64_t fileBytes = 0;
  std::array<char, 8> magic{};
  ByteReader head({header, kHeaderBytes});
  // The recorded size must equal the real size, so a file cut short or grown is refused before its
  // index is read.
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || !ReadFileAt(fd_, header, kHeaderBytes, 0) ||
      !head.Get(magic) || magic != kMagic || !head.Get(count) || !head.Get(indexBytes) ||
      !head.Get(indexChecksum) || !head.Get(reserved) || !head.Get(fileBytes) ||
      count > kMaxPictures || indexBytes > kMaxIndexBytes ||
      fileBytes != static_cast<uint64_t>(st.st_size)) {
    return;
  }
  // indexBytes was capped at 4 MiB above, so this allocation stays bounded whatever the header
  // claims.
  std::vector<char> index(indexBytes);
  if (!ReadFileAt(fd_, index.data(), index.size(), kHeaderBytes) ||
      CacheChecksum(0, index.data(), index.size()) != indexChecksum) {
    return;
  }
  ByteReader reader(index);
  // count was capped at 4096; entries are filled in a local vector and go into stored_ only after
  // every one has passed.
  std::vector<Stored> stored(count);
  for (Stored& s : stored) {
    uint32_t pathBytes = 0;
    if (!reader.Get(s.key.identity.device) || !reader.Get(s.key.identity.inode) ||
        !reader.Get(s.key.identity.size) || !reader.Get(s.key.identity.modifiedNs) ||
        !reader.Get(s.key.changedNs) || !reader.Get(s.offset) || !reader.Get(s.bytes) ||
        !reader.Get(s.width) || !reader.Get(s.height) || !reader.Get(s.runCount) ||
        !reader.Get(s.checksum) || !reader.Get(pathBytes) || pathBytes > kMaxPathBytes ||
        !reader.GetString(pathBytes, s.path)) {
      return;
    }
    // Sides must be 1 to 16384, and the payload must lie inside the file; bytes is compared with
    // fileBytes - offset instead of adding the two, so the check cannot overflow.
    const bool sane = s.width > 0 && s.height > 0 && s.width <= kMaxSide && s.height <= kMaxSide &&
                      s.offset <= fileBytes && s.bytes <= fileBytes - s.offset;
    // The size the fields imply: a 10 by 4 picture with runCount 0 needs 160 bytes; with 7 runs it
    // needs 5 row starts of 4 bytes plus 56 bytes of runs, 76 in all.
    const uint64_t expected =
        s.runCount == 0 ? static_cast<uint64_t>(s.width) * static_cast<uint64_t>(s.height) * 4
                        : (static_cast<uint64_t>(s.height) + 1) * sizeof(uint32_t) +
                              static_cast<uint64_t>(s.runCount) * sizeof(uint64_t);
    if (!sane || s.bytes != expected) return;
  }
  // Bytes left over after count entries mean the index does not match its header, and nothing is
  // kept.
  if (!reader.AtEnd()) return;
  stored_ = std::move(stored);
}

std::optional<OpaquePicture> DecodedPictureFile::Find(const FileVersion& key) {
  // The file is opened lazily, since constructing the object reads nothing.
  if (!opened_) Open();
  // A linear search over at most 4096 entries; the key is the whole file version, so a changed
  // file finds nothing.
  const auto it =
      std::find_if(stored_.begin(), stored_.end(), [&](const Stored& s) { return s.key == key; });
  if (it == stored_.end()) return std::nullopt;
  const Stored& s = *it;
  if (s.runCount == 0) {
    // The stored bytes are read straight into the image's bits, so its rows must have no padding:
    // bytesPerLine has to be exactly width * 4.
    QImage pixels(s.width, s.height, QImage::Format_RGB32);
    if (pixels.isNull() || pixels.bytesPerLine() != static_cast<qsizetype>(s.width) * 4 ||
        !ReadFileAt(fd_, pixels.bits(), s.bytes, s.offset) ||
        CacheChecksum(0, pixels.constBits(), s.bytes) != s.checksum) {
      return std::nullopt;
    }
    return OpaquePicture::FromPixels(std::move(pixels));
  }
  // The row starts and the runs lie back to back; the checksum continues from the row starts into
  // the runs, in the same order ForEachPayloadPart uses when Save computes it.
  std::vector<uint32_t> rowStarts(static_cast<std::size_t>(s.height) + 1);
  std::vector<uint64_t> runs(s.runCount);
  const std::size_t startBytes = rowStarts.size() * sizeof(uint32_t);
  if (!ReadFileAt(fd_, rowStarts.data(), startBytes, s.offset) ||
      !ReadFileAt(fd_, runs.data(), runs.size() * sizeof(uint64_t), s.offset + startBytes) ||
      CacheChecksum(CacheChecksum(0, rowStarts.data(), startBytes), runs.data(),
                    runs.size() * sizeof(uint64_t)) != s.checksum) {
    return std::nullopt;
  }
  OpaquePicture picture =
      OpaquePicture::FromRuns(s.width, s.height, std::move(rowStarts), std::move(runs));
  // A null picture from FromRuns is treated as a miss, like a failed checksum.
  if (picture.isNull()) return std::nullopt;
  return picture;
}

bool DecodedPictureFile::Save(const std::vector<Added>& added) {
  // Opened so that stored_ and fd_ describe the current file, whose payloads are copied below.
  if (!opened_) Open();
  // What goes in: the added pictures, then what the file held for files that are still the same
  // version and were not added again.
  struct Kept {
    const Added* fresh = nullptr;
    const Stored* old = nullptr;
  };
  std::vector<Kept> kept;
  uint64_t payload = 0;
  for (const Added& a : added) {
    // Null pictures and paths longer than 4096 bytes are skipped, and so is a picture that would
    // push the payload past 64 MiB; a smaller one after it may still fit.
    if (!a.picture || a.picture->isNull() || a.path.size() > kMaxPathBytes) continue;
    const uint64_t bytes = PayloadBytes(*a.picture);
    if (payload + bytes > kMaxFileBytes) continue;
    payload += bytes;
    kept.push_back({&a, nullptr});
  }
  for (const Stored& s : stored_) {
    // An old entry is dropped when its path or its version was added again, when VersionOf its
    // path no longer matches its key, or when it no longer fits.
    const bool replaced = std::any_of(added.begin(), added.end(), [&](const Added& a) {
      return a.path == s.path || a.key == s.key;
    });
    if (replaced || VersionOf(s.path) != s.key || payload + s.bytes > kMaxFileBytes) continue;
    payload += s.bytes;
    kept.push_back({nullptr, &s});
  }
  // Added pictures come first in kept, so trimming to 4096 entries drops old ones before new ones.
  if (kept.size() > kMaxPictures) kept.resize(kMaxPictures);

  std::string index;
  uint64_t offset = 0;
  // This first pass only sizes the index, so every payload's offset is known before anything is
  // written. For example, two entries with 20-byte paths give an index of 2 * 96 = 192 bytes, and
  // the first payload starts at 32 + 192 = 224.
  for (const Kept& k : kept)
    offset += kFixedEntryBytes + (k.fresh ? k.fresh->path : k.old->path).size();
  const uint64_t indexBytes = offset;
  if (indexBytes > kMaxIndexBytes) return false;
  offset += kHeaderBytes;
  for (const Kept& k : kept) {
    Stored entry;
    if (k.fresh) {
      const OpaquePicture& p = *k.fresh->picture;
      entry.path = k.fresh->path;
      entry.key = k.fresh->key;
      entry.bytes = PayloadBytes(p);
      entry.width = p.width();
      entry.height = p.height();
      entry.runCount = static_cast<uint32_t>(p.Runs().size());
      uint32_t crc = 0;
      // The checksum covers the same parts, in the same order, that the writer below sends, so
      // Find's check matches when the picture is read.
      ForEachPayloadPart(
          p, [&](const void* data, std::size_t bytes) { crc = CacheChecksum(crc, data, bytes); });
      entry.checksum = crc;
    } else {
      // An old entry keeps its size, its sides and its checksum; only its offset changes below.
      entry = *k.old;
    }
    entry.offset = offset;
    offset += entry.bytes;
    // The field order must match Open's reads exactly.
    PutValue(index, entry.key.identity.device);
    PutValue(index, entry.key.identity.inode);
    PutValue(index, entry.key.identity.size);
    PutValue(index, entry.key.identity.modifiedNs);
    PutValue(index, entry.key.changedNs);
    PutValue(index, entry.offset);
    PutValue(index, entry.bytes);
    PutValue(index, entry.width);
    PutValue(index, entry.height);
    PutValue(index, entry.runCount);
    PutValue(index, entry.checksum);
    PutValue(index, static_cast<uint32_t>(entry.path.size()));
    index += entry.path;
  }
  std::string header(kMagic.data(), kMagic.size());
  PutValue(header, static_cast<uint32_t>(kept.size()));
  PutValue(header, static_cast<uint32_t>(index.size()));
  PutValue(header, CacheChecksum(0, index.data(), index.size()));
  PutValue(header, uint32_t{0});
  // offset now equals the header plus the index plus all payloads, which is the file size Open
  // requires.
  PutValue(header, offset);

  // The callback writes the header, the index and then the payloads in kept's order, which is the
  // order the offsets were given in.
  const bool saved = ReplaceCacheFile(file_, [&](int out) {
    bool ok = WriteFileAll(out, header.data(), header.size()) &&
              WriteFileAll(out, index.data(), index.size());
    std::vector<char> buffer;
    for (const Kept& k : kept) {
      if (!ok) break;
      if (k.fresh) {
        ForEachPayloadPart(*k.fresh->picture, [&](const void* data, std::size_t bytes) {
          ok = ok && WriteFileAll(out, data, bytes);
        });
        continue;
      }
      // A stored picture is copied in pieces, never whole in memory.
      buffer.resize(64 * 1024);
      for (uint64_t done = 0; ok && done < k.old->bytes;) {
        const auto chunk =
            static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), k.old->bytes - done));
        ok = ReadFileAt(fd_, buffer.data(), chunk, k.old->offset + done) &&
             WriteFileAll(out, buffer.data(), chunk);
        done += chunk;
      }
    }
    return ok;
  });
  if (!saved) return false;
  // fd_ still refers to the replaced file, so the index is dropped and the next Find opens the new
  // one.
  Close();
  return true;
}

}  // namespace tarsel
