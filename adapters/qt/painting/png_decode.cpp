#include "qt/painting/png_decode.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace tarsel {

namespace {

// Warnings (an odd colour profile, say) leave the pixels as they are: not worth a line on every
// decode. Errors still go to stderr and end the decode.
void IgnoreWarning(png_structp, png_const_charp) {}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Owns the read structures for the length of one file.
class PngRead {
 public:
  PngRead() : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning)) {
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~PngRead() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
  PngRead(const PngRead&) = delete;
  PngRead& operator=(const PngRead&) = delete;
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

struct MemorySource {
  const png_byte* data;
  std::size_t size;
  std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
  if (length > source->size - source->at) png_error(png, "truncated");
  std::memcpy(out, source->data + source->at, length);
  source->at += length;
}

// Where the decoded rows go; owned by the caller, because libpng reports errors by jumping back
// into ReadPixels, past any destructor.
struct Rows {
  std::optional<OpaquePicture::Builder> builder;
  std::vector<QRgb> row;
  std::vector<QRgb> whole;  // interlaced files only: their rows come in several passes
  std::vector<png_bytep> pointers;
};

bool ReadPixels(png_structp png, png_infop info, Rows& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
#ifdef PNG_IGNORE_ADLER32
  // The chunks' own CRCs still catch a damaged file; the second checksum over the inflated data
  // cost a third of the decoding.
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int depth = png_get_bit_depth(png, info);
  const int type = png_get_color_type(png, info);
  // Everything becomes 8-bit B, G, R, 0xFF: a little-endian opaque QRgb.
  if (depth == 16) png_set_scale_16(png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (type & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) return false;
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;

  rows.builder.emplace(static_cast<int>(width), static_cast<int>(height));
  if (passes > 1) {
    rows.whole.resize(static_cast<std::size_t>(width) * height);
    rows.pointers.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
      rows.pointers[y] = reinterpret_cast<png_bytep>(rows.whole.data() + std::size_t{y} * width);
    }
    png_read_image(png, rows.pointers.data());
    for (png_uint_32 y = 0; y < height; ++y)
      rows.builder->AddRow(rows.whole.data() + std::size_t{y} * width);
  } else {
    rows.row.resize(width);
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, reinterpret_cast<png_bytep>(rows.row.data()), nullptr);
      rows.builder->AddRow(rows.row.data());
    }
  }
  png_read_end(png, nullptr);
  return true;
}

OpaquePicture Finish(const PngRead& read, Rows& rows) {
  if (!ReadPixels(read.png(), read.info(), rows) || !rows.builder) return {};
  return rows.builder->Finish();
}

}  // namespace

std::optional<OpaquePicture> DecodeOpaquePng(const std::string& path) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rbe"));
  if (!file) return OpaquePicture();
  png_byte signature[8];
  if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    return std::nullopt;
  }
  const PngRead read;
  if (!read.png() || !read.info()) return OpaquePicture();
  png_init_io(read.png(), file.get());
  png_set_sig_bytes(read.png(), sizeof signature);
  Rows rows;
  return Finish(read, rows);
}

std::optional<OpaquePicture> DecodeOpaquePngData(const QByteArray& data) {
  const auto* bytes = reinterpret_cast<const png_byte*>(data.constData());
  if (data.size() < 8 || png_sig_cmp(bytes, 0, 8) != 0) return std::nullopt;
  const PngRead read;
  if (!read.png() || !read.info()) return OpaquePicture();
  MemorySource source{bytes, static_cast<std::size_t>(data.size()), 8};
  png_set_read_fn(read.png(), &source, ReadFromMemory);
  png_set_sig_bytes(read.png(), 8);
  Rows rows;
  return Finish(read, rows);
}

}  // namespace tarsel
