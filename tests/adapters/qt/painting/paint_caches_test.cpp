// What the caches behind a paint pass keep: pictures checked once per pass, lines of text laid out
// once, and never a pixel different from drawing without them.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "qt/painting/picture_cache.h"
#include "qt/painting/qt_canvas.h"
#include "qt/painting/text_layout_cache.h"
#include "support/skin_folder_fixture.h"
#include "support/temp_folder.h"

namespace tarsel::testing {
namespace {

// Writes an opaque picture four pixels high whose width shows the tests which version of a file
// the cache returned. A failed save ends only this helper, not the calling test, since ASSERT_TRUE
// returns from the void function it is in.
void SavePicture(const std::string& path, int width, QColor colour) {
  QImage image(width, 4, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(QString::fromStdString(path)));
}

TEST(PictureCachePass, AFileChangedDuringAPassShowsFromTheNextPass) {
  ProgramFolderWithSkins folder;
  const std::string dir = folder.path().string();
  SavePicture(dir + "/hl.png", 4, Qt::red);
  PictureCache cache;
  {
    // The Pass scopes one paint pass. Within it, the first Get of a name fixes what later Gets of
    // that name return, so the blue rewrite below stays unseen until this block ends.
    const PictureCache::Pass pass(cache);
    ASSERT_NE(cache.Get(dir, "hl.png"), nullptr);
    SavePicture(dir + "/hl.png", 6, Qt::blue);
    SavePicture(dir + "/late.png", 4, Qt::green);
    EXPECT_EQ(cache.Get(dir, "hl.png")->width(), 4) << "checked once per pass";
    EXPECT_NE(cache.Get(dir, "late.png"), nullptr) << "a name not asked for yet is looked up";
  }
  // A new pass checks the file again, so the six-wide blue version written during the last pass is
  // now returned.
  const PictureCache::Pass next(cache);
  ASSERT_NE(cache.Get(dir, "hl.png"), nullptr);
  EXPECT_EQ(cache.Get(dir, "hl.png")->width(), 6);
  // Names match without regard to letter case, and the blue fill reads back as pure blue because
  // the picture is opaque RGB32.
  EXPECT_EQ(cache.Get(dir, "HL.PNG")->pixel(0, 0), qRgb(0, 0, 255));
  ASSERT_NE(cache.Get(dir, "late.png"), nullptr);
  // Removing the file does not drop an entry already found in this pass.
  std::filesystem::remove(dir + "/late.png");
  EXPECT_NE(cache.Get(dir, "late.png"), nullptr) << "found earlier in this pass";
}

// Pictures decoded ahead (on another thread, while the toolkit starts) are taken as they are, until
// their file changes.
TEST(PictureCacheAhead, PicturesDecodedAheadAreUsedUntilTheirFileChanges) {
  TempFolder folder;
  const std::string dir = folder.path().string();
  SavePicture(dir + "Main.png", 4, Qt::red);
  std::filesystem::create_directory(dir + "Sub");
  SavePicture(dir + "Sub/inner.png", 4, Qt::green);
  // A text file and a picture one folder down are both present, so a result of exactly one shows
  // DecodeFolder skipped each of them.
  std::ofstream(dir + "notes.txt") << "not a picture";
  std::vector<PictureCache::Decoded> decoded = PictureCache::DecodeFolder(dir);
  ASSERT_EQ(decoded.size(), 1u) << "only the pictures directly in the folder";
  EXPECT_EQ(decoded[0].path, dir + "Main.png");
  EXPECT_EQ(decoded[0].picture.width(), 4);

  // A stand-in of another width shows that the cache took it and decoded nothing.
  SavePicture(dir + "Sub/wide.png", 7, Qt::red);
  // The adopted entry now holds a seven-wide picture while Main.png is four wide, so the width Get
  // returns tells which of the two it used.
  decoded[0].picture = PictureCache::Decode(dir + "Sub/wide.png");
  PictureCache cache;
  cache.Adopt(std::move(decoded));
  // The lower-case lookup finds the entry adopted for Main.png, so adopted pictures are matched
  // without regard to case as well.
  ASSERT_NE(cache.Get(dir, "main.png"), nullptr);
  EXPECT_EQ(cache.Get(dir, "main.png")->width(), 7);
  // Rewriting Main.png at width 6 changes the file, so the adopted picture is dropped and the next
  // Get decodes the file.
  SavePicture(dir + "Main.png", 6, Qt::blue);
  ASSERT_NE(cache.Get(dir, "main.png"), nullptr);
  EXPECT_EQ(cache.Get(dir, "main.png")->width(), 6) << "a file changed since is decoded again";
}

// Draws every case on one picture, through the cache or around it.
QImage DrawTexts(const std::filesystem::path& folder, TextLayoutCache* texts) {
  struct Case {
    std::u16string_view text;
    TextStyle style;
  };
  // The cases mix Latin and CJK text, descenders, a tab, a newline and an empty string across
  // several styles.
  static constexpr Case kCases[] = {
      {u"Macro Management", {u"Arial", 15, 300}},
      {u"宏管理器", {u"Arial", 15, 300}},
      {u"Esc", {u"Arial", 10, 300}},
      {u"配置 Profile", {u"Arial", 16, 700}},
      {u"gjpqy|", {u"Arial", 20, 400}},
      {u"tab\there", {u"Arial", 15, 300}},
      {u"two\nlines", {u"Arial", 12, 300}},
      {u"", {u"Arial", 15, 300}},
  };
  // Each case gets a 40-pixel band, so eight cases make a 260 by 320 picture, with text starting 3
  // pixels into its band and 5 from the left.
  QImage target(260, 40 * static_cast<int>(std::size(kCases)), QImage::Format_RGB32);
  target.fill(Qt::black);
  // A fresh PictureCache on each call keeps pictures the same between runs, so only texts differs.
  // With nullptr the canvas lays out every line anew.
  PictureCache pictures;
  QtCanvas canvas(target, pictures, folder.string(), texts);
  int y = 3;
  for (const Case& c : kCases) {
    canvas.DrawStyledText(c.text, 5, y, {200, 120, 40}, c.style);
    y += 40;
  }
  return target;
}

TEST(TextLayoutCache, LinesFromTheCacheMatchLinesLaidOutAnew) {
  ProgramFolderWithSkins folder;
  // The picture drawn without a cache is the reference that every cached run must equal pixel for
  // pixel.
  const QImage uncached = DrawTexts(folder.path(), nullptr);
  TextLayoutCache texts;
  EXPECT_EQ(DrawTexts(folder.path(), &texts), uncached) << "first pass, filling the cache";
  EXPECT_EQ(DrawTexts(folder.path(), &texts), uncached) << "second pass, from the cache";
  // If nothing were drawn, all three pictures would be black and equal, so the comparisons above
  // would prove nothing.
  QImage blank(uncached.size(), QImage::Format_RGB32);
  blank.fill(Qt::black);
  EXPECT_NE(uncached, blank) << "something was drawn";
}

TEST(TextLayoutCache, TheSameTextInAnotherFontIsLaidOutAgain) {
  TextLayoutCache texts;
  // Size and the last argument are part of what a layout is kept under, so each of these calls
  // lays the word out afresh. Widths grow with both.
  const qreal small = texts.Get(u"Save", u"Arial", 10, 300).text.size().width();
  const qreal large = texts.Get(u"Save", u"Arial", 20, 300).text.size().width();
  const qreal bold = texts.Get(u"Save", u"Arial", 20, 700).text.size().width();
  EXPECT_LT(small, large);
  EXPECT_LT(large, bold);
  // Asking again in the first style gives exactly the width measured the first time.
  EXPECT_EQ(texts.Get(u"Save", u"Arial", 10, 300).text.size().width(), small);
}

}  // namespace
}  // namespace tarsel::testing
