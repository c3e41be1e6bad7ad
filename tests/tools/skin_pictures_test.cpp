// The generated skin pictures and built-in bitmaps: all there, at the sizes the windows are laid
// out for, and a keyboard picture whose keys sit exactly under their hit rectangles.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/key_rects.h"
#include "config/lighting_effects.h"
#include "qt/painting/text_layout_cache.h"
#include "skin/skin_palette.h"
#include "skin_catalog.h"

namespace tarsel::skin_art {
namespace {

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Relative(Language language, const PictureEntry& picture) {
  return Text(LanguageFolder(language)) + Text(picture.folder) + Text(picture.name);
}

QImage LoadSkin(Language language, const PictureEntry& picture) {
  return QImage(QStringLiteral(TARSEL_SKIN_ROOT) + Relative(language, picture))
      .convertToFormat(QImage::Format_ARGB32);
}

const PictureEntry& EntryNamed(std::string_view name) {
  for (const PictureEntry& picture : kSkinPictures) {
    if (picture.folder.empty() && picture.name == name) return picture;
  }
  throw std::runtime_error("no picture " + std::string(name));
}

TEST(SkinPictures, EveryPictureIsThereInBothLanguagesAtItsSizeWithoutTransparency) {
  for (Language language : kLanguages) {
    for (const PictureEntry& picture : kSkinPictures) {
      const std::string where = Relative(language, picture).toStdString();
      const QImage image = LoadSkin(language, picture);
      ASSERT_FALSE(image.isNull()) << where;
      EXPECT_EQ(image.width(), picture.width) << where;
      EXPECT_EQ(image.height(), picture.height) << where;
      // Pictures are copied opaque: a see-through pixel would show as whatever the file stores.
      bool opaque = true;
      for (int y = 0; y < image.height() && opaque; ++y) {
        for (int x = 0; x < image.width() && opaque; ++x) opaque = qAlpha(image.pixel(x, y)) == 255;
      }
      EXPECT_TRUE(opaque) << where;
    }
  }
}

TEST(SkinPictures, BuiltInBitmapsAreThereAtTheirSize) {
  for (const ResourceEntry& picture : kResourcePictures) {
    const QString path = QStringLiteral(TARSEL_GENERATED_RESOURCES) + Text(picture.name);
    const QImage image(path);
    ASSERT_FALSE(image.isNull()) << path.toStdString();
    EXPECT_EQ(image.size(), QSize(picture.width, picture.height)) << path.toStdString();
  }
}

TEST(SkinPictures, PicturesWithTextCarryTheirLanguagesText) {
  for (const PictureEntry& picture : kSkinPictures) {
    if (picture.english == picture.chinese) continue;
    EXPECT_NE(LoadSkin(Language::English, picture), LoadSkin(Language::Chinese, picture))
        << Text(picture.name).toStdString();
  }
}

// Both runs of the generator make the same bytes, so builds are reproducible.
TEST(SkinPictures, GenerationIsDeterministic) {
  QTemporaryDir first;
  QTemporaryDir second;
  ASSERT_TRUE(first.isValid() && second.isValid());
  for (const QTemporaryDir* dir : {&first, &second}) {
    const int status = QProcess::execute(
        QStringLiteral(TARSEL_SKINGEN),
        {dir->filePath("png"), dir->filePath("res"), dir->filePath("manifest.txt")});
    ASSERT_EQ(status, 0);
  }
  auto bytes = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  for (Language language : kLanguages) {
    for (const PictureEntry& picture : kSkinPictures) {
      const QString relative = QStringLiteral("png/") + Relative(language, picture);
      const QByteArray a = bytes(first.filePath(relative));
      EXPECT_FALSE(a.isEmpty()) << relative.toStdString();
      EXPECT_EQ(a, bytes(second.filePath(relative))) << relative.toStdString();
    }
  }
  for (const ResourceEntry& picture : kResourcePictures) {
    const QString relative = QStringLiteral("res/") + Text(picture.name);
    EXPECT_EQ(bytes(first.filePath(relative)), bytes(second.filePath(relative)))
        << relative.toStdString();
  }
}

class KeyboardPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(rest_.isNull());
    ASSERT_EQ(rest_.size(), lit_.size());
  }

  static bool InAnyKey(int x, int y) { return KeyAtPicturePoint(x, y) >= 0; }

  const QImage rest_ = LoadSkin(Language::English, EntryNamed("kb_BK.png"));
  const QImage lit_ = LoadSkin(Language::English, EntryNamed("kb_hl.png"));
};

TEST_F(KeyboardPicture, EveryKeyCoversExactlyItsRectangle) {
  for (const QImage* picture : {&rest_, &lit_}) {
    // The gap between "1" and "2" shows the plate the keys sit on.
    const QRgb plate = picture->pixel(68, 60);
    ASSERT_FALSE(InAnyKey(68, 60));
    for (std::size_t i = 0; i < kKeyRects.size(); ++i) {
      if (!kKeyRects[i].onPicture) continue;
      const Rect& r = kKeyRects[i].rect;
      int capPixelsOnPlate = 0;
      int ringPixelsOffPlate = 0;
      for (int y = r.top - 1; y <= r.bottom + 1; ++y) {
        for (int x = r.left - 1; x <= r.right + 1; ++x) {
          const bool onPlate = picture->pixel(x, y) == plate;
          if (r.Contains(x, y)) {
            capPixelsOnPlate += onPlate;
          } else if (!InAnyKey(x, y)) {
            ringPixelsOffPlate += !onPlate;
          }
        }
      }
      EXPECT_EQ(capPixelsOnPlate, 0) << "key " << i << (picture == &lit_ ? " (lit)" : "");
      EXPECT_EQ(ringPixelsOffPlate, 0) << "key " << i << (picture == &lit_ ? " (lit)" : "");
    }
  }
}

// The program lights a key by copying its rectangle from the lit picture without the last column
// and row; everything else must already match, so the copy joins without a seam.
TEST_F(KeyboardPicture, LitPictureDiffersOnlyOnTheKeyFaces) {
  int mismatches = 0;
  for (int y = 0; y < rest_.height(); ++y) {
    for (int x = 0; x < rest_.width(); ++x) {
      const int key = KeyAtPicturePoint(x, y);
      const bool onFace =
          key >= 0 && x < kKeyRects[key].rect.right && y < kKeyRects[key].rect.bottom;
      if (!onFace) mismatches += rest_.pixel(x, y) != lit_.pixel(x, y);
    }
  }
  EXPECT_EQ(mismatches, 0);
  for (std::size_t i = 0; i < kKeyRects.size(); ++i) {
    if (!kKeyRects[i].onPicture) continue;
    const Rect& r = kKeyRects[i].rect;
    // Sample off-centre so a label does not decide the comparison.
    const int x = r.left + 3;
    const int y = (r.top + r.bottom) / 2;
    EXPECT_NE(rest_.pixel(x, y), lit_.pixel(x, y)) << "key " << i;
  }
}

// Where the main window puts the settings panel's pictures for one set of folds; mirrors the
// window's layout (the lighting section takes 30 pixels folded, 225 unfolded; the response-time
// section 40 or 75).
struct Folds {
  bool lighting = false;
  bool gameMode = false;
  bool responseTime = false;
  bool reportRate = false;
};

struct Placed {
  std::string_view name;
  int x;
  int y;
};

std::vector<Placed> PanelPictures(const Folds& f) {
  const int a = f.lighting ? 30 : 225;
  const int d = a + 220 + (f.responseTime ? 40 : 75);
  std::vector<Placed> placed{{"itemBK.png", 19, 110}};
  if (!f.lighting) placed.push_back({"LEDEffect_open.png", 19, 130});
  placed.push_back({"MacroManagementBK.png", 19, a + 110});
  placed.push_back({"MacroButton3.png", 19, a + 120});
  placed.push_back({f.gameMode ? "gamemode_Close.png" : "gamemode_open.png", 19, a + 165});
  placed.push_back(
      {f.responseTime ? "responsetime_close.png" : "responsetime_open.png", 19, a + 220});
  placed.push_back({f.reportRate ? "reportrate_Close.png" : "reportrate_Open.png", 19, d});
  return placed;
}

// WCAG relative luminance and contrast ratio.
double Luminance(QRgb c) {
  const auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double Contrast(QRgb a, QRgb b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Folding a section uncovers part of the panel column; what shows there is the main background,
// which must carry the panel on (no dark well between or below the sections) in every fold state.
TEST(MainPanel, FoldedSectionsUncoverThePanelNotTheDarkWell) {
  constexpr QRect kColumn(19, 110, 250, 469);  // x 19..268, down to the fully unfolded panel's end
  for (Language language : kLanguages) {
    const QImage background = LoadSkin(language, EntryNamed("main.png"));
    // A blank spot of a section body: the colour the column continues in.
    const QRgb body = LoadSkin(language, EntryNamed("gamemode_open.png")).pixel(125, 45);
    for (int bits = 0; bits < 16; ++bits) {
      const Folds folds{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
      QImage covered(background.size(), QImage::Format_Mono);
      covered.fill(0);
      for (const Placed& p : PanelPictures(folds)) {
        const PictureEntry& entry = EntryNamed(p.name);
        for (int y = p.y; y < p.y + entry.height; ++y) {
          for (int x = p.x; x < p.x + entry.width; ++x) covered.setPixel(x, y, 1);
        }
      }
      int holes = 0;
      QPoint first;
      for (int y = kColumn.top(); y <= kColumn.bottom(); ++y) {
        for (int x = kColumn.left(); x <= kColumn.right(); ++x) {
          if (covered.pixelIndex(x, y) != 0) continue;
          if (Contrast(background.pixel(x, y), body) > 1.2) {
            if (holes++ == 0) first = QPoint(x, y);
          }
        }
      }
      EXPECT_EQ(holes, 0) << Text(LanguageFolder(language)).toStdString() << " folds " << bits
                          << ": first at (" << first.x() << ", " << first.y() << ")";
    }
  }
}

// The lighting header is one picture for both fold states, so it cannot show which one holds:
// it carries no fold mark where the other headers carry theirs.
TEST(MainPanel, LightingHeaderCarriesNoFoldMark) {
  const QRect markArea(228, 1, 22, 18);  // the right end, inside the header's edge lines
  const auto rowsUniform = [&](const QImage& image) {
    for (int y = markArea.top(); y <= markArea.bottom(); ++y) {
      for (int x = markArea.left(); x <= markArea.right(); ++x) {
        if (image.pixel(x, y) != image.pixel(120, y)) return false;
      }
    }
    return true;
  };
  for (Language language : kLanguages) {
    const QImage open = LoadSkin(language, EntryNamed("gamemode_open.png")).copy(0, 0, 250, 20);
    const QImage folded = LoadSkin(language, EntryNamed("gamemode_Close.png"));
    // The other headers do mark their state there, differently for each.
    ASSERT_NE(open.copy(markArea), folded.copy(markArea));
    EXPECT_TRUE(rowsUniform(LoadSkin(language, EntryNamed("itemBK.png"))));
  }
}

// A label the main window draws in the ordinary label colour, and the picture under it. Window
// pixels, with every section unfolded (a folded header carries its label at the same place).
struct LabelOverPicture {
  std::u16string_view english;
  std::u16string_view chinese;  // empty: not drawn in Chinese
  int x;
  int y;
  int cellHeight;
  std::string_view picture;
  int pictureX;
  int pictureY;
};

constexpr LabelOverPicture kLabels[] = {
    {u"Light", u"灯光", 19, 110, 15, "itemBK.png", 19, 110},
    {u"Effect", u"效果", 28, 137, 15, "LEDEffect_open.png", 19, 130},
    {u"Direction", u"方向", 29, 177, 15, "LEDEffect_open.png", 19, 130},
    {u"Keymap", u"Keymap", 45, 197, 15, "LEDEffect_open.png", 19, 130},
    {u"DIY", u"DIY", 147, 197, 15, "LEDEffect_open.png", 19, 130},
    // Brightness lies on the lighting body, or on the speed body when the effect has a speed.
    {u"Brightness", u"亮度", 28, 247, 13, "LEDEffect_open.png", 19, 130},
    {u"Brightness", u"亮度", 28, 247, 13, "freq.png", 19, 245},
    {u"Dark", u"黑", 28, 274, 13, "LEDEffect_open.png", 19, 130},
    {u"Dark", u"黑", 28, 274, 13, "freq.png", 19, 245},
    {u"Bright", u"亮", 230, 274, 13, "LEDEffect_open.png", 19, 130},
    {u"Bright", u"亮", 230, 274, 13, "freq.png", 19, 245},
    {u"Speed", u"速度", 28, 290, 13, "freq.png", 19, 245},
    {u"Slow", u"慢", 28, 317, 13, "freq.png", 19, 245},
    {u"Fast", u"快", 230, 317, 13, "freq.png", 19, 245},
    {u"Macro Management", u"宏管理器", 21, 347, 15, "MacroButton3.png", 19, 345},
    {u"Game Mode", u"游戏模式", 19, 390, 15, "gamemode_open.png", 19, 390},
    {u"Game Mode", u"游戏模式", 19, 390, 15, "gamemode_Close.png", 19, 390},
    {u"Win Lock", u"Win Lock模式", 149, 390, 15, "gamemode_open.png", 19, 390},
    {u"Win Lock", u"", 149, 390, 15, "gamemode_Close.png", 19, 390},
    {u"ON", u"开启", 51, 421, 15, "gamemode_open.png", 19, 390},
    {u"OFF", u"关闭", 105, 421, 15, "gamemode_open.png", 19, 390},
    {u"ON", u"开启", 181, 421, 15, "gamemode_open.png", 19, 390},
    {u"OFF", u"关闭", 235, 421, 15, "gamemode_open.png", 19, 390},
    {u"Response Time", u"按键响应时间", 19, 445, 15, "responsetime_open.png", 19, 445},
    {u"Response Time", u"按键响应时间", 19, 445, 15, "responsetime_close.png", 19, 445},
    // The chosen response time, and the widest a keyboard's out-of-range value shows as.
    {u"20 ms", u"20 ms", 100, 473, 15, "Light_Item.png", 28, 473},
    {u"510 ms", u"510 ms", 100, 473, 15, "Light_Item.png", 28, 473},
    {u"USB Report Rate", u"USB报告率", 19, 520, 15, "reportrate_Open.png", 19, 520},
    {u"USB Report Rate", u"USB报告率", 19, 520, 15, "reportrate_Close.png", 19, 520},
    {u"Default", u"恢复", 810, 612, 16, "button-cancel-normal.png", 800, 605},
    {u"Cancel", u"取消", 872, 612, 16, "button-cancel-normal.png", 862, 605},
};

QString Utf16(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

class LabelContrast : public ::testing::Test {
 protected:
  // Fonts need an application: one for these tests, on the offscreen platform unless chosen,
  // gone again before the program's statics are.
  static void SetUpTestSuite() {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }
  static void TearDownTestSuite() { app_.reset(); }

  // Draws text as the window does and checks every pixel of the picture inside the text's ink
  // box: all of the box lies on the picture and reaches 4.5:1 against the label colour.
  static void Check(const QString& text, int x, int y, int cellHeight, const QImage& picture,
                    QPoint pictureAt, const std::string& what, Rgb colour = kLabelTextColour) {
    QImage ink(1000, 700, QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    {
      QPainter p(&ink);
      p.setPen(Qt::black);
      p.setFont(SkinFont(u"Arial", cellHeight, 300));
      p.drawText(QRect(x, y, 10000, cellHeight * 2), Qt::AlignLeft | Qt::AlignTop, text);
    }
    QRect box;
    for (int py = 0; py < ink.height(); ++py) {
      for (int px = 0; px < ink.width(); ++px) {
        if (qAlpha(ink.pixel(px, py)) != 0) box |= QRect(px, py, 1, 1);
      }
    }
    ASSERT_FALSE(box.isEmpty()) << what;
    const QRect under = QRect(pictureAt, picture.size());
    EXPECT_TRUE(under.contains(box))
        << what << ": ink box (" << box.left() << ", " << box.top() << ")-(" << box.right() << ", "
        << box.bottom() << ") leaves the picture";
    const QRgb label = qRgb(colour.r, colour.g, colour.b);
    double worst = 100;
    QPoint worstAt;
    for (int py = box.top(); py <= box.bottom(); ++py) {
      for (int px = box.left(); px <= box.right(); ++px) {
        if (!under.contains(px, py)) continue;
        const double c = Contrast(label, picture.pixel(px - under.left(), py - under.top()));
        if (c < worst) {
          worst = c;
          worstAt = QPoint(px, py);
        }
      }
    }
    EXPECT_GE(worst, 4.5) << what << ": " << worst << ":1 at (" << worstAt.x() << ", "
                          << worstAt.y() << ")";
  }

 private:
  static inline int argc_ = 1;
  static inline char name_[] = "tarsel_skin_pictures_test";
  static inline char* argv_[] = {name_, nullptr};
  static inline std::unique_ptr<QGuiApplication> app_;
};

TEST_F(LabelContrast, EveryLabelOnTheMainWindowsPicturesIsReadable) {
  for (Language language : kLanguages) {
    const bool chinese = language == Language::Chinese;
    for (const LabelOverPicture& label : kLabels) {
      const std::u16string_view text = chinese ? label.chinese : label.english;
      if (text.empty()) continue;
      const std::string what = Text(LanguageFolder(language)).toStdString() +
                               Text(label.picture).toStdString() + " under \"" +
                               Utf16(text).toStdString() + "\"";
      Check(Utf16(text), label.x, label.y, label.cellHeight,
            LoadSkin(language, EntryNamed(label.picture)), QPoint(label.pictureX, label.pictureY),
            what);
    }
  }
}

// Whether a keyboard is connected is written on the dark keyboard card, in its own light colour.
TEST_F(LabelContrast, TheConnectionStateIsReadableOnTheKeyboardCard) {
  for (Language language : kLanguages) {
    const QImage background = LoadSkin(language, EntryNamed("main.png"));
    for (std::u16string_view text :
         {u"Keyboard connected", u"No keyboard connected", u"Connected, not answering",
          u"键盘已连接", u"未连接键盘", u"已连接，无响应"}) {
      Check(Utf16(text), 806, 164, 13, background, QPoint(0, 0),
            Text(LanguageFolder(language)).toStdString() + "main.png under \"" +
                Utf16(text).toStdString() + "\"",
            kStatusTextColour);
    }
  }
}

// The chosen effect's name is written into the selector box, from its left edge.
TEST_F(LabelContrast, EveryEffectNameIsReadableInTheSelectorBox) {
  for (Language language : kLanguages) {
    const QImage box = LoadSkin(language, EntryNamed("Light_Item.png"));
    for (const Effect& effect : kEffects) {
      const std::u16string_view name =
          language == Language::Chinese ? effect.chinese : effect.english;
      Check(Utf16(name), 28, 158, 14, box, QPoint(28, 158),
            Text(LanguageFolder(language)).toStdString() + "Light_Item.png under \"" +
                Utf16(name).toStdString() + "\"");
    }
  }
}

}  // namespace
}  // namespace tarsel::skin_art
