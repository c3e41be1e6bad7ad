// Skin pictures decoded by the program's own PNG reader: the same pixels as the toolkit's reader
// gives for every kind of PNG a skin may hold, and a damaged file is no picture.
#include <gtest/gtest.h>
#include <png.h>

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "qt/painting/picture_cache.h"
#include "qt/painting/png_decode.h"
#include "support/skin_folder_fixture.h"

namespace tarsel::testing {
namespace {

// What decoding gave before the program read PNG files itself: the toolkit's reader, alpha kept
// apart from the colour, then every pixel made opaque.
QImage ThroughTheToolkit(const std::string& path) {
  // Converting to ARGB32 keeps alpha apart from the colour. Setting the top byte of each pixel
  // then makes it opaque without touching its channels, so half-transparent pixels keep their
  // stored colour instead of being blended.
  QImage image = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] |= 0xFF000000u;
  }
  // Relabelling the data as RGB32 copies nothing and gives the same format that the decoder's
  // output is checked to have.
  image.reinterpretAsFormat(QImage::Format_RGB32);
  return image;
}

// Colours in every channel, transparent and half-transparent pixels among them.
QImage Pattern(QImage::Format format) {
  // Channels follow the position: red rises 7 per column and green 23 per row, blue is their
  // product mod 256, and alpha is 0, 127 or 254 by column mod 3. For example, (2,1) gives red 14,
  // green 23, blue 2 and alpha 254.
  QImage image(37, 11, QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      image.setPixel(x, y, qRgba(x * 7, y * 23, (x * y) % 256, (x % 3) * 127));
    }
  }
  // Threshold dithering maps each colour to a palette entry without spreading error into its
  // neighbours.
  return format == QImage::Format_Indexed8 ? image.convertToFormat(format, Qt::ThresholdDither)
                                           : image.convertToFormat(format);
}

bool SaveWithToolkit(const QImage& image, const std::string& path) {
  // The writer's result is returned so that a failed save stops the case before a missing file is
  // decoded.
  return QImageWriter(QString::fromStdString(path), "png").write(image);
}

// RGBA, 8 bits, Adam7-interlaced: a layout the toolkit's writer does not make.
bool SaveInterlaced(const QImage& source, const std::string& path) {
  // RGBA8888 keeps its bytes in R, G, B, A order on every platform, which is the row layout libpng
  // expects for RGB_ALPHA.
  const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, image.width(), image.height(), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  // The rows point into the picture's own data. png_write_image runs the Adam7 passes itself, so
  // the full rows are handed over once.
  for (int y = 0; y < image.height(); ++y)
    rows.push_back(const_cast<uchar*>(image.constScanLine(y)));
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // The result of fclose is the result of the save, so an error while flushing the file counts as
  // a failed save.
  return std::fclose(f) == 0;
}

TEST(PngDecode, GivesTheToolkitsPixelsForEveryKindOfPng) {
  ProgramFolderWithSkins folder;
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> save;
  };
  const auto withToolkit = [](QImage::Format format) {
    return [format](const std::string& path) { return SaveWithToolkit(Pattern(format), path); };
  };
  // Each case writes the same pattern in a different PNG layout, so every decoder path is compared
  // against one reference.
  const std::vector<Case> cases = {
      {"rgb", withToolkit(QImage::Format_RGB32)},
      {"rgba", withToolkit(QImage::Format_ARGB32)},
      {"premultiplied", withToolkit(QImage::Format_ARGB32_Premultiplied)},
      {"palette", withToolkit(QImage::Format_Indexed8)},
      {"grey", withToolkit(QImage::Format_Grayscale8)},
      {"grey16", withToolkit(QImage::Format_Grayscale16)},
      {"mono", withToolkit(QImage::Format_Mono)},
      {"rgba16", withToolkit(QImage::Format_RGBA64)},
      {"interlaced",
       [](const std::string& path) {
         return SaveInterlaced(Pattern(QImage::Format_ARGB32), path);
       }},
  };
  for (const Case& c : cases) {
    const std::string path = (folder.path() / (std::string(c.name) + ".png")).string();
    ASSERT_TRUE(c.save(path)) << c.name;
    // Having a value means the file was taken as a PNG. The damaged-file test shows that a null
    // picture inside the value means a PNG that could not be read.
    const std::optional<OpaquePicture> decoded = DecodeOpaquePng(path);
    ASSERT_TRUE(decoded.has_value()) << c.name;
    const QImage expected = ThroughTheToolkit(path);
    ASSERT_FALSE(expected.isNull()) << c.name;
    // The output is RGB32 with no alpha, like ThroughTheToolkit, and must equal it pixel for
    // pixel.
    EXPECT_EQ(decoded->ToImage().format(), QImage::Format_RGB32) << c.name;
    EXPECT_EQ(decoded->ToImage(), expected) << c.name;
    // PictureCache::Decode, the path the cache itself takes, must give the same picture.
    EXPECT_EQ(PictureCache::Decode(path).ToImage(), expected) << c.name;
    // The same file from memory, as the built-in pictures are read.
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
    const std::optional<OpaquePicture> fromMemory = DecodeOpaquePngData(file.readAll());
    ASSERT_TRUE(fromMemory.has_value()) << c.name;
    EXPECT_EQ(fromMemory->ToImage(), expected) << c.name;
  }
}

TEST(PngDecode, DamagedOrMissingFilesAreNoPictureAndOtherFormatsStillDecode) {
  ProgramFolderWithSkins folder;
  const std::string good = (folder.path() / "good.png").string();
  ASSERT_TRUE(SaveWithToolkit(Pattern(QImage::Format_RGB32), good));
  QFile file(QString::fromStdString(good));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();

  const std::string truncated = (folder.path() / "truncated.png").string();
  const std::string flipped = (folder.path() / "flipped.png").string();
  QFile out(QString::fromStdString(truncated));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // Only the first half of the bytes is kept, so the PNG ends partway through its data.
  out.write(bytes.left(bytes.size() / 2));
  out.close();
  QByteArray damaged = bytes;
  // XOR changes one byte in the middle of the file, which damages it while leaving its start
  // intact.
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x5A);
  QFile out2(QString::fromStdString(flipped));
  ASSERT_TRUE(out2.open(QIODevice::WriteOnly));
  out2.write(damaged);
  out2.close();
  // A truncated, corrupted or missing file still yields a value, holding a null picture, so none
  // of them goes to another reader.
  for (const std::string& path : {truncated, flipped, (folder.path() / "missing.png").string()}) {
    const std::optional<OpaquePicture> decoded = DecodeOpaquePng(path);
    ASSERT_TRUE(decoded.has_value()) << path;
    EXPECT_TRUE(decoded->isNull()) << path;
  }
  for (const QByteArray& data : {bytes.left(bytes.size() / 2), damaged}) {
    const std::optional<OpaquePicture> decoded = DecodeOpaquePngData(data);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(decoded->isNull());
  }
  // Data that does not begin as a PNG gives no value at all, unlike damaged PNG data.
  EXPECT_FALSE(DecodeOpaquePngData(QByteArray("BM not a png")).has_value());

  // A picture in another format under a .png name is left to the toolkit, as before.
  const std::string bmp = (folder.path() / "really_a_bmp.png").string();
  ASSERT_TRUE(
      QImageWriter(QString::fromStdString(bmp), "bmp").write(Pattern(QImage::Format_RGB32)));
  // No value means the file is not a PNG, and PictureCache::Decode then reads it with the toolkit,
  // so its picture matches ThroughTheToolkit.
  EXPECT_FALSE(DecodeOpaquePng(bmp).has_value());
  EXPECT_EQ(PictureCache::Decode(bmp).ToImage(), ThroughTheToolkit(bmp));
}

}  // namespace
}  // namespace tarsel::testing
