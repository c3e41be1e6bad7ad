/*
 * Stores an opaque RGB32 picture either as runs of one colour per row or as a plain QImage, and
 * copies it into 32-bit images. The Builder takes rows top to bottom and run-encodes each one.
 * Once the runs grow past half the full pixel size, it switches to plain pixels, and Finish hands
 * over whichever form it ended in. ExpandRow is the one decoder of runs, shared by pixel, CopyTo,
 * ToImage and the switch, with Fill doing the stores. A picture built here holds only one of the
 * two forms, and every reader checks pixels_ before falling back to the runs.
 */
#include "qt/painting/opaque_picture.h"

#include <algorithm>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tarsel {

namespace {

// One colour into count pixels. The compiler leaves a plain fill to one pixel per store, and
// filling is most of a paint pass.
inline void Fill(QRgb* out, int count, QRgb colour) {
#ifdef __SSE2__
  // Below four pixels there is no room for the overlapping last store, so short fills take the
  // scalar loop; a fill of 6 stores pixels 0 to 3, then 2 to 5.
  if (count >= 4) {
    const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
    int i = 0;
    for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), four);
    // The last few overlap pixels already written with the same colour.
    if (i < count) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + count - 4), four);
    return;
  }
#endif
  for (int i = 0; i < count; ++i) out[i] = colour;
}

// Writes `count` pixels of the run-kept row starting at picture column `from` into out.
void ExpandRow(const uint64_t* run, const uint64_t* end, int from, int count, QRgb* out) {
  // Skip the runs that end before `from`.
  int runStart = 0;
  // Stops at the first run that reaches past from: with run lengths 3 and 5 and from = 4, runStart
  // ends at 3 with run on the second run.
  for (; run != end; ++run) {
    const int length = static_cast<int>(*run >> 32);
    if (runStart + length > from) break;
    runStart += length;
  }
  int x = from;
  for (; run != end && count > 0; ++run) {
    const int length = static_cast<int>(*run >> 32);
    // Only the first run taken can start before x, so take trims its head; in the example above
    // take is min(count, 3 + 5 - 4) = 4, and later runs give their full length unless count runs
    // out first.
    const int take = std::min(count, runStart + length - x);
    Fill(out, take, static_cast<QRgb>(*run & 0xFFFFFFFFu));
    out += take;
    count -= take;
    x += take;
    runStart += length;
  }
}

}  // namespace

OpaquePicture OpaquePicture::FromPixels(QImage pixels) {
  OpaquePicture picture;
  // Only RGB32 is accepted because CopyTo copies rows as raw opaque QRgb words; anything else
  // gives a null picture.
  if (pixels.isNull() || pixels.format() != QImage::Format_RGB32) return picture;
  picture.width_ = pixels.width();
  picture.height_ = pixels.height();
  picture.pixels_ = std::move(pixels);
  return picture;
}

QRgb OpaquePicture::pixel(int x, int y) const {
  // Coordinates outside the picture give 0.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  if (!pixels_.isNull()) return pixels_.pixel(x, y);
  QRgb colour = 0;
  // In run form, only the one pixel at x is expanded from row y's runs.
  ExpandRow(runs_.data() + rowStarts_[static_cast<std::size_t>(y)],
            runs_.data() + rowStarts_[static_cast<std::size_t>(y) + 1], x, 1, &colour);
  return colour;
}

std::size_t OpaquePicture::Bytes() const {
  // Counts capacity, not size, so it reports what the vectors have reserved.
  return runs_.capacity() * sizeof(uint64_t) + rowStarts_.capacity() * sizeof(uint32_t) +
         static_cast<std::size_t>(pixels_.sizeInBytes());
}

void OpaquePicture::CopyTo(QImage& target, QRect source, QPoint at, QRect clip) const {
  if (isNull() || source.width() <= 0 || source.height() <= 0 || target.depth() != 32) return;
  // The part of source outside the picture is dropped, and the destination moves with it.
  int sx = source.x(), sy = source.y(), sw = source.width(), sh = source.height();
  int x = at.x(), y = at.y();
  // A negative source origin moves the destination by the same amount: source x = -2 drawn at 10
  // becomes source x = 0 drawn at 12, two pixels narrower.
  if (sx < 0) {
    x -= sx;
    sw += sx;
    sx = 0;
  }
  if (sy < 0) {
    y -= sy;
    sh += sy;
    sy = 0;
  }
  sw = std::min(sw, width_ - sx);
  sh = std::min(sh, height_ - sy);
  if (sw <= 0 || sh <= 0) return;
  const QRect dest = QRect(x, y, sw, sh) & target.rect() & clip;
  if (dest.isEmpty()) return;

  uchar* bits = target.bits();
  const auto stride = static_cast<std::size_t>(target.bytesPerLine());
  // If clipping moved the left edge from 12 to 15, copying starts three pixels further into each
  // source row.
  const int fromX = sx + (dest.left() - x);
  for (int ty = dest.top(); ty <= dest.bottom(); ++ty) {
    const int py = sy + (ty - y);
    auto* out = reinterpret_cast<QRgb*>(bits + stride * static_cast<std::size_t>(ty)) + dest.left();
    // Pixel form copies the row straight across; run form expands the row directly into the
    // target.
    if (!pixels_.isNull()) {
      std::memcpy(out, reinterpret_cast<const QRgb*>(pixels_.constScanLine(py)) + fromX,
                  static_cast<std::size_t>(dest.width()) * sizeof(QRgb));
    } else {
      ExpandRow(runs_.data() + rowStarts_[static_cast<std::size_t>(py)],
                runs_.data() + rowStarts_[static_cast<std::size_t>(py) + 1], fromX, dest.width(),
                out);
    }
  }
}

QImage OpaquePicture::ToImage() const {
  if (isNull()) return {};
  // copy() gives the caller pixels of its own, so changing them leaves the picture alone.
  if (!pixels_.isNull()) return pixels_.copy();
  QImage image(width_, height_, QImage::Format_RGB32);
  if (image.isNull()) return image;
  // Run form is expanded through the same path as any other copy, over the whole picture.
  CopyTo(image, QRect(0, 0, width_, height_), QPoint(0, 0), image.rect());
  return image;
}

OpaquePicture::Builder::Builder(int width, int height) : width_(width), height_(height) {
  // A non-positive size marks the builder failed: every AddRow is then ignored and Finish gives a
  // null picture.
  if (width <= 0 || height <= 0) {
    failed_ = true;
    return;
  }
  // rowStarts_ holds one more entry than there are rows: the leading 0, plus an end index for each
  // row.
  rowStarts_.reserve(static_cast<std::size_t>(height) + 1);
  rowStarts_.push_back(0);
}

void OpaquePicture::Builder::AddRow(const QRgb* row) {
  if (failed_) return;
  // A row beyond height fails the whole build instead of growing the picture.
  if (rows_ >= height_) {
    failed_ = true;
    return;
  }
  if (!pixels_.isNull()) {
    std::memcpy(pixels_.scanLine(rows_), row, static_cast<std::size_t>(width_) * sizeof(QRgb));
    ++rows_;
    return;
  }
  for (int x = 0; x < width_;) {
    const QRgb colour = row[x];
    int end = x + 1;
    while (end < width_ && row[end] == colour) ++end;
    // Each run packs its length into the high 32 bits and its colour into the low 32.
    runs_.push_back(static_cast<uint64_t>(end - x) << 32 | colour);
    x = end;
  }
  rowStarts_.push_back(static_cast<uint32_t>(runs_.size()));
  ++rows_;
  // Runs that save less than half are not worth the slower copies.
  const auto pixelBytes = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
  // The limit is half the whole picture's pixel bytes, not just those of the rows so far. A 100 by
  // 100 picture (40000 bytes) switches as soon as it holds more than 2500 runs.
  if (runs_.size() * sizeof(uint64_t) * 2 > pixelBytes) SwitchToPixels();
}

void OpaquePicture::Builder::SwitchToPixels() {
  // A failed allocation fails the build rather than losing rows.
  pixels_ = QImage(width_, height_, QImage::Format_RGB32);
  if (pixels_.isNull()) {
    failed_ = true;
    return;
  }
  // Only the rows already added are expanded; the rest arrive through AddRow's pixel path.
  for (int y = 0; y < rows_; ++y) {
    ExpandRow(runs_.data() + rowStarts_[static_cast<std::size_t>(y)],
              runs_.data() + rowStarts_[static_cast<std::size_t>(y) + 1], 0, width_,
              reinterpret_cast<QRgb*>(pixels_.scanLine(y)));
  }
  // Swapping with empty vectors frees their memory, which clear() would keep.
  std::vector<uint64_t>().swap(runs_);
  std::vector<uint32_t>().swap(rowStarts_);
}

OpaquePicture OpaquePicture::Builder::Finish() {
  OpaquePicture picture;
  // A picture with rows missing comes back null, never partial.
  if (failed_ || rows_ != height_) return picture;
  if (!pixels_.isNull()) return FromPixels(std::move(pixels_));
  // runs_ grew by push_back and may hold spare capacity that Bytes would count. rowStarts_ was
  // reserved to its exact size.
  runs_.shrink_to_fit();
  picture.width_ = width_;
  picture.height_ = height_;
  picture.runs_ = std::move(runs_);
  picture.rowStarts_ = std::move(rowStarts_);
  return picture;
}

}  // namespace tarsel
