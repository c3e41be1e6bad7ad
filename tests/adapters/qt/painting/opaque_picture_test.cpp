// Skin pictures kept as runs of one colour or as pixels: both draw exactly what the toolkit's
// painter draws when it copies the same picture, wherever the part lands, and a flat picture
// costs a fraction of its pixels.
#include <gtest/gtest.h>

#include <QPainter>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "qt/painting/opaque_picture.h"
#include "qt/painting/picture_cache.h"
#include "support/skin_folder_fixture.h"

namespace tarsel::testing {
namespace {

// Bands of flat colour with a noisy patch: both kinds of row in one picture.
QImage Banded(int width, int height, bool noisy) {
  QImage image(width, height, QImage::Format_RGB32);
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      QRgb colour = qRgb((y / 3) * 40 % 256, (x / 10) * 30 % 256, 90);
      if (noisy || (x > width * 3 / 4 && y > height * 3 / 4)) {
        colour = 0xFF000000u | (random() & 0xFFFFFF);
      }
      image.setPixel(x, y, colour);
    }
  }
  return image;
}

// The toolkit's reading of a picture file, made opaque with the colour under transparency kept.
QImage ThroughTheToolkit(const QString& path) {
  QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] |= 0xFF000000u;
  }
  image.reinterpretAsFormat(QImage::Format_RGB32);
  return image;
}

OpaquePicture Build(const QImage& image) {
  OpaquePicture::Builder builder(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    builder.AddRow(reinterpret_cast<const QRgb*>(image.constScanLine(y)));
  }
  return builder.Finish();
}

TEST(OpaquePicture, CopiesWhatThePainterCopiesWhereverThePartLands) {
  const QImage flat = Banded(40, 24, false);
  const QImage noisy = Banded(40, 24, true);
  const OpaquePicture asRuns = Build(flat);
  const OpaquePicture asPixels = Build(noisy);
  ASSERT_TRUE(asRuns.KeptAsRuns());
  ASSERT_FALSE(asPixels.KeptAsRuns());

  struct Case {
    const char* name;
    QRect source;
    QPoint at;
    QRect clip;  // empty: the whole target
  };
  const std::vector<Case> cases = {
      {"whole, inside", {0, 0, 40, 24}, {5, 3}, {}},
      {"part from the middle of runs", {7, 2, 13, 9}, {20, 10}, {}},
      {"source left of and above the picture", {-6, -4, 20, 12}, {10, 10}, {}},
      {"source past the right and bottom", {30, 18, 25, 20}, {0, 0}, {}},
      {"source wholly outside", {41, 0, 10, 10}, {0, 0}, {}},
      {"destination off the top left", {0, 0, 40, 24}, {-15, -9}, {}},
      {"destination past the right and bottom", {3, 3, 30, 20}, {50, 30}, {}},
      {"clipped to a box", {0, 0, 40, 24}, {4, 4}, {10, 8, 9, 7}},
      {"clip beside the copy", {0, 0, 10, 10}, {0, 0}, {30, 30, 5, 5}},
      {"empty part", {5, 5, 0, 8}, {2, 2}, {}},
  };
  for (const auto& [picture, image] : {std::pair{&asRuns, flat}, std::pair{&asPixels, noisy}}) {
    for (const Case& c : cases) {
      QImage expected(60, 40, QImage::Format_RGB32);
      expected.fill(qRgb(1, 2, 3));
      QImage actual = expected.copy();
      const QRect clip = c.clip.isEmpty() ? expected.rect() : c.clip;
      {
        QPainter painter(&expected);
        if (!c.clip.isEmpty()) painter.setClipRect(c.clip);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // An empty part copies nothing; the painter would read it as "to the picture's edge".
        if (!c.source.isEmpty()) painter.drawImage(c.at, image, c.source);
      }
      picture->CopyTo(actual, c.source, c.at, clip);
      EXPECT_EQ(actual, expected) << c.name << (picture->KeptAsRuns() ? " (runs)" : " (pixels)");
    }
    EXPECT_EQ(picture->ToImage(), image);
    EXPECT_EQ(picture->pixel(39, 23), image.pixel(39, 23));
  }
}

TEST(OpaquePicture, KeepsFlatPicturesAsRunsAndNoisyOnesAsPixels) {
  // Flat at the top, noise below: it starts as runs and turns to pixels on the way, whole.
  QImage mixed = Banded(64, 64, false);
  const QImage noise = Banded(64, 32, true);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) mixed.setPixel(x, 32 + y, noise.pixel(x, y));
  }
  const OpaquePicture turned = Build(mixed);
  EXPECT_FALSE(turned.KeptAsRuns());
  EXPECT_EQ(turned.ToImage(), mixed);

  // The window's background is almost all flat colour: a small fraction of its pixels.
  ProgramFolderWithSkins folder;
  const std::string main = folder.MainPng().string();
  const OpaquePicture background = PictureCache::Decode(main);
  ASSERT_FALSE(background.isNull());
  EXPECT_TRUE(background.KeptAsRuns());
  const std::size_t pixelBytes = static_cast<std::size_t>(background.width()) *
                                 static_cast<std::size_t>(background.height()) * 4;
  EXPECT_LT(background.Bytes(), pixelBytes / 10);
  EXPECT_EQ(background.ToImage(), ThroughTheToolkit(QString::fromStdString(main)));

  // Rows missing, or too many, are no picture.
  OpaquePicture::Builder short_(4, 3);
  const QRgb row[4] = {1, 1, 2, 2};
  short_.AddRow(row);
  EXPECT_TRUE(short_.Finish().isNull());
  OpaquePicture::Builder over(4, 1);
  over.AddRow(row);
  over.AddRow(row);
  EXPECT_TRUE(over.Finish().isNull());
}

TEST(OpaquePicture, BuiltInPicturesDecodeToTheToolkitsPixels) {
  const std::vector<std::pair<ResourcePicture, QString>> pictures = {
      {ResourcePicture::AppIcon, ":/tarsel/tarsel.png"},
      {ResourcePicture::ListBackground, ":/tarsel/list_background.png"},
      {ResourcePicture::SliderTrackFilled, ":/tarsel/slider_track_filled.png"},
      {ResourcePicture::EventDelayIcon, ":/tarsel/event_delay.png"},
  };
  PictureCache cache;
  for (const auto& [picture, path] : pictures) {
    const QImage expected = ThroughTheToolkit(path);
    ASSERT_FALSE(expected.isNull()) << path.toStdString();
    const OpaquePicture* decoded = cache.Resource(picture);
    ASSERT_NE(decoded, nullptr) << path.toStdString();
    EXPECT_EQ(decoded->ToImage(), expected) << path.toStdString();
    EXPECT_EQ(cache.Resource(picture), decoded) << "decoded once";
  }
  cache.Release();
  EXPECT_EQ(cache.Resource(ResourcePicture::AppIcon)->ToImage(),
            ThroughTheToolkit(":/tarsel/tarsel.png"));
}

}  // namespace
}  // namespace tarsel::testing
