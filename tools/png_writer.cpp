/*
 * Encodes a QImage as an 8-bit PNG through libpng with row filtering turned off, writing the bytes
 * to a QIODevice. Rows converts the image to tightly packed RGB or RGBA bytes. WriteUnfilteredPng
 * points libpng at each row of that buffer, owns the libpng structures through PngWrite, and sends
 * output through WriteData. A failed write raises png_error, which jumps back to the setjmp so the
 * call returns false. The setjmp must be armed before any libpng call that can report an error.
 */
#include "png_writer.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace tarsel::skin_art {

namespace {

// libpng calls this for each block of encoded bytes. A short write becomes png_error, which jumps
// to the setjmp in WriteUnfilteredPng.
void WriteData(png_structp png, png_bytep data, png_size_t length) {
  auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
  if (device->write(reinterpret_cast<const char*>(data), static_cast<qint64>(length)) !=
      static_cast<qint64>(length)) {
    png_error(png, "write failed");
  }
}

// Does nothing. libpng takes a flush callback, and every byte has already been handed to the
// device by WriteData.
void Flush(png_structp) {}

// Owns the write structures for the length of one file.
class PngWrite {
 public:
  PngWrite() : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)) {
    if (png_) info_ = png_create_info_struct(png_);
  }
  // Passes a null info pointer when creating it failed, so only the write struct is freed.
  ~PngWrite() { png_destroy_write_struct(&png_, info_ ? &info_ : nullptr); }
  PngWrite(const PngWrite&) = delete;
  PngWrite& operator=(const PngWrite&) = delete;
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// The rows in the file's byte order: R, G, B and, with alpha, A.
std::vector<png_byte> Rows(const QImage& image, bool alpha) {
  const QImage source =
      image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  // Example: width 20 with alpha gives 80 bytes per row. Rows are copied one at a time because
  // QImage pads each scanline to a 4-byte boundary; RGB888 at width 5 holds 15 bytes in a 16-byte
  // line.
  const std::size_t rowBytes = static_cast<std::size_t>(source.width()) * (alpha ? 4 : 3);
  std::vector<png_byte> rows(rowBytes * static_cast<std::size_t>(source.height()));
  for (int y = 0; y < source.height(); ++y) {
    const uchar* line = source.constScanLine(y);
    std::copy(line, line + rowBytes, rows.begin() + static_cast<std::ptrdiff_t>(rowBytes * y));
  }
  return rows;
}

}  // namespace

bool WriteUnfilteredPng(const QImage& image, QIODevice& device) {
  if (image.isNull()) return false;
  const bool alpha = image.hasAlphaChannel();
  std::vector<png_byte> rows = Rows(image, alpha);
  // The image is not null, so height is at least 1. Example: 1600 bytes over 20 rows gives 80
  // bytes per row.
  const std::size_t rowBytes = rows.size() / static_cast<std::size_t>(image.height());
  std::vector<png_bytep> rowPointers;
  for (int y = 0; y < image.height(); ++y) rowPointers.push_back(rows.data() + rowBytes * y);

  PngWrite write;
  if (!write.png() || !write.info()) return false;
  // libpng reports errors by jumping here; nothing below owns resources of its own.
  if (setjmp(png_jmpbuf(write.png()))) return false;
  png_set_write_fn(write.png(), &device, WriteData, Flush);
  // Each row is stored with filter type none, so a reader does no per-row unfiltering.
  png_set_filter(write.png(), PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(write.png(), 9);
  // Bit depth 8 matches the one byte per channel that Rows produced, and the colour type matches
  // the 3- or 4-byte pixels it chose.
  png_set_IHDR(write.png(), write.info(), static_cast<png_uint_32>(image.width()),
               static_cast<png_uint_32>(image.height()), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(write.png(), write.info());
  png_write_image(write.png(), rowPointers.data());
  png_write_end(write.png(), write.info());
  return true;
}

}  // namespace tarsel::skin_art
