// Labels kept as pixels between starts: what a kept label puts is what drawing puts, it is put only
// over the pixels it was drawn over, a label the fonts no longer draw that way is replaced by the
// checking pass and forgotten, and a damaged file costs only the drawing it was meant to save.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "qt/painting/cache_file_io.h"
#include "qt/painting/label_pixel_cache.h"
#include "qt/painting/picture_cache.h"
#include "qt/painting/qt_canvas.h"
#include "qt/painting/text_layout_cache.h"
#include "qt/window/qt_window_host.h"
#include "support/temp_folder.h"

namespace tarsel::testing {
namespace {

namespace fs = std::filesystem;

// A background that differs from pixel to pixel, so that a label put over other pixels shows.
QImage Background(bool inverted = false) {
  QImage image(320, 260, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const int v = (x * 7 + y * 3) & 0xFF;
      image.setPixel(x, y, qRgb(inverted ? 255 - v : v, (y * 5) & 0xFF, 90));
    }
  }
  return image;
}

// Every kind of label a window draws, and where it may not be kept.
void DrawLabels(Canvas& canvas) {
  canvas.DrawStyledText(u"Macro Management", 10, 10, {255, 255, 255}, {u"Arial", 15, 300});
  canvas.DrawStyledText(u"宏管理器", 10, 40, {250, 200, 20}, {u"Arial", 15, 300});
  canvas.DrawStyledText(u"gjpqy|", 10, 70, {0, 0, 0}, {u"Arial", 20, 400});
  canvas.DrawStyledText(u"配置 Profile", 150, 70, {30, 140, 250}, {u"Arial", 16, 700});
  canvas.DrawStyledText(u"   ", 150, 10, {255, 255, 255}, {u"Arial", 15, 300});
  canvas.DrawSkinTextFitted(u"A rather long profile name", 10, 110, {255, 255, 255}, 13, 90,
                            TextElide::Middle);
  canvas.DrawSkinText(u"Esc", 200, 110, {200, 120, 40}, 10);
  // Not kept: no room around it inside the picture, not one line, cut by the clip.
  canvas.DrawSkinText(u"Edge", 0, 0, {255, 255, 255}, 15);
  canvas.DrawStyledText(u"tab\there", 10, 150, {255, 255, 255}, {u"Arial", 15, 300});
  canvas.SetClip(Rect{10, 190, 40, 230});
  canvas.DrawSkinText(u"Clipped label", 10, 200, {255, 255, 255}, 15);
  canvas.SetClip(std::nullopt);
}
constexpr std::size_t kKeptLabels = 7;

QImage Paint(const QImage& background, LabelPass* labels) {
  QImage target = background.copy();
  PictureCache pictures;
  TextLayoutCache texts;
  QtCanvas canvas(target, pictures, "", &texts, labels);
  DrawLabels(canvas);
  return target;
}

// A pass on a fresh cache: draws and keeps; true when the file was written.
bool KeepLabels(const fs::path& file, const QImage& background) {
  LabelPixelCache cache;
  cache.KeepIn(file);
  LabelPass pass(cache, true);
  Paint(background, &pass);
  cache.Learn(std::move(pass.Drawn()));
  return cache.Save();
}

TEST(LabelPixelCache, KeptLabelsPutWhatDrawingPutsAndOnlyOverThePixelsTheyWereDrawnOver) {
  TempFolder folder;
  const fs::path file = folder.path() / "labels.bin";
  const QImage reference = Paint(Background(), nullptr);
  {
    LabelPixelCache cache;
    cache.KeepIn(file);
    LabelPass pass(cache, true);
    EXPECT_EQ(Paint(Background(), &pass), reference) << "drawn and kept";
    EXPECT_TRUE(pass.Unverified().empty());
    EXPECT_EQ(pass.Drawn().size(), kKeptLabels);
    cache.Learn(std::move(pass.Drawn()));
    ASSERT_TRUE(cache.Save());
  }
  LabelPixelCache cache;
  cache.KeepIn(file);
  {
    LabelPass pass(cache, true);
    EXPECT_EQ(Paint(Background(), &pass), reference) << "from the file";
    EXPECT_EQ(pass.Unverified().size(), kKeptLabels) << "each served, to be checked";
    EXPECT_TRUE(pass.Drawn().empty()) << "the labels that cannot be kept are drawn every time";
  }
  {
    LabelPass pass(cache, true);
    EXPECT_EQ(Paint(Background(true), &pass), Paint(Background(true), nullptr))
        << "over other pixels every label is drawn";
    EXPECT_EQ(pass.Unverified().size(), 1u) << "but the blank one, which puts nothing anywhere";
    EXPECT_EQ(pass.Drawn().size(), kKeptLabels - 1);
  }
  {
    LabelPass pass(cache, false);
    EXPECT_EQ(Paint(Background(), &pass), reference);
    EXPECT_TRUE(pass.Unverified().empty()) << "a checking pass draws every label";
  }
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(LabelPixelCache, ADamagedFileCostsOnlyTheDrawingAndIsWrittenWholeAgain) {
  TempFolder folder;
  const fs::path file = folder.path() / "labels.bin";
  ASSERT_TRUE(KeepLabels(file, Background()));
  const std::string good = ReadAll(file);
  ASSERT_GT(good.size(), 64u);
  const QImage reference = Paint(Background(), nullptr);
  const auto flipped = [&](std::size_t at) {
    std::string bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    return bytes;
  };
  std::string noise(good.size(), '\0');
  std::mt19937 random(7);
  for (char& c : noise) c = static_cast<char>(random());
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header only", good.substr(0, 32)},
      {"cut short", good.substr(0, good.size() / 2)},
      {"magic", flipped(0)},
      {"count", flipped(8)},
      {"a key byte", flipped(32 + 30)},
      {"the last pixel", flipped(good.size() - 2)},
      {"noise", noise},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(file, c.bytes);
    {
      LabelPixelCache cache;
      cache.KeepIn(file);
      LabelPass pass(cache, true);
      EXPECT_EQ(Paint(Background(), &pass), reference);
      EXPECT_TRUE(pass.Unverified().empty()) << "nothing served from a damaged file";
      cache.Learn(std::move(pass.Drawn()));
      EXPECT_TRUE(cache.Save());
    }
    LabelPixelCache cache;
    cache.KeepIn(file);
    LabelPass pass(cache, true);
    EXPECT_EQ(Paint(Background(), &pass), reference);
    EXPECT_EQ(pass.Unverified().size(), kKeptLabels) << "written whole again";
  }
}

// A window whose labels are all kept.
class LabelWindow final : public WindowHandler {
 public:
  explicit LabelWindow(std::string folder) : folder_(std::move(folder)) {}
  SkinSource Skin() const override { return {folder_, "bg.png"}; }
  void OnPaint(Canvas& canvas) override { DrawLabels(canvas); }
  void OnMouseDown(MouseButton, int, int) override {}
  void OnMouseUp(MouseButton, int, int) override {}
  void OnMouseMove(int, int, bool) override {}
  intptr_t OnMessage(uint32_t, uintptr_t, intptr_t) override { return 0; }

 private:
  std::string folder_;
};

void Pump(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// One start of the program: its own caches over the same files.
struct Start {
  explicit Start(const TempFolder& folder) : handler(folder.path().string()) {
    windows.Labels().KeepIn(folder.path() / "labels.bin");
    host = std::make_unique<QtWindowHost>(handler, windows.Pictures(), nullptr, &windows.Labels());
    host->Resize({320, 260});
  }
  LabelWindow handler;
  QtWindowFactory windows;
  std::unique_ptr<QtWindowHost> host;
};

TEST(LabelPixelCache, LabelsTheFontsNoLongerDrawSoAreReplacedByTheCheckingPassAndForgotten) {
  TempFolder folder;
  ASSERT_TRUE(Background().save(QString::fromStdString((folder.path() / "bg.png").string())));
  const fs::path file = folder.path() / "labels.bin";
  QImage reference;
  {
    Start first(folder);
    reference = first.host->Compose();
    // Labels of another window, kept in the same file.
    LabelPass other(first.windows.Labels(), true);
    Paint(Background(true), &other);
    first.windows.Labels().Learn(std::move(other.Drawn()));
    Pump(50);  // the file is written from the event loop
  }
  ASSERT_EQ(reference, Paint(Background(), nullptr));
  ASSERT_TRUE(fs::exists(file));
  const auto servedOverOtherPixels = [&] {
    LabelPixelCache cache;
    cache.KeepIn(file);
    LabelPass pass(cache, true);
    Paint(Background(true), &pass);
    return pass.Unverified().size();
  };
  ASSERT_EQ(servedOverOtherPixels(), kKeptLabels);

  // As if the fonts had changed since: one kept pixel differs from what drawing now puts. The
  // file checks out (its checksum is made anew), so only drawing can tell.
  std::string bytes = ReadAll(file);
  std::size_t at = 32;  // the first entry with pixels: its length, area and hash, key, pixels
  for (;;) {
    ASSERT_LT(at + 28, bytes.size());
    uint32_t keyChars = 0;
    int32_t area[4] = {};
    std::memcpy(&keyChars, bytes.data() + at, 4);
    std::memcpy(area, bytes.data() + at + 4, 16);
    at += 28 + keyChars * 2;
    if (area[2] * area[3] > 0) break;
  }
  bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
  const uint32_t crc = CacheChecksum(0, bytes.data() + 32, bytes.size() - 32);
  std::memcpy(bytes.data() + 24, &crc, sizeof crc);
  WriteAll(file, bytes);
  {
    Start second(folder);
    EXPECT_NE(second.host->Compose(), reference) << "the first frame takes what the file holds";
    Pump(300);  // the check is asked for once that frame has had time to show
    EXPECT_EQ(second.host->Compose(), reference) << "the checking pass draws every label";
    Pump(50);
  }
  Start third(folder);
  EXPECT_EQ(third.host->Compose(), reference) << "the file learnt what drawing puts";
  EXPECT_EQ(servedOverOtherPixels(), 1u)
      << "what the other window kept was made with the old fonts too: forgotten (the blank "
         "label, drawn again, stays)";
}

}  // namespace
}  // namespace tarsel::testing
