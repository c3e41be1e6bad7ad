/*
 * Paints the window onto a QImage through one QPainter kept for the canvas's life. Skin pictures
 * come from the picture cache by name in the skin folder, and built-in ones are decoded once per
 * process; both go through CopyPart, which replaces pixels instead of blending. Plain one-line
 * text uses the layout cache when there is one, and other text a full layout. A clip stays on for
 * later calls until SetClip gets nullopt.
 */
#include "qt_canvas.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPen>
#include <QPointF>
#include <algorithm>
#include <utility>

namespace tarsel {

namespace {

QColor ToQColor(Rgb c) {
  return QColor(c.r, c.g, c.b);
}

// The view's length is passed explicitly, so the text needs no terminating zero.
QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Tabs and line breaks need the full layout; every other line can come laid out from the cache.
bool PlainLine(std::u16string_view text) {
  // Any unit below space, such as tab (9) or line feed (10), sends the text to the full layout;
  // empty text counts as plain.
  return std::none_of(text.begin(), text.end(), [](char16_t c) { return c < u' '; });
}

}  // namespace

// Each picture is decoded on the first call and kept for the process. A null decode, or a value
// outside the switch, gives nullptr, so callers draw nothing.
const QImage* ResourceImage(ResourcePicture picture) {
  static const QImage emptyTrack = PictureCache::Decode(":/tarsel/slider_track_empty.png");
  static const QImage filledTrack = PictureCache::Decode(":/tarsel/slider_track_filled.png");
  static const QImage icon = PictureCache::Decode(":/tarsel/tarsel.png");
  static const QImage pressIcon = PictureCache::Decode(":/tarsel/event_press.png");
  static const QImage delayIcon = PictureCache::Decode(":/tarsel/event_delay.png");
  static const QImage releaseIcon = PictureCache::Decode(":/tarsel/event_release.png");
  static const QImage listBackground = PictureCache::Decode(":/tarsel/list_background.png");
  static const QImage treeCollapsed = PictureCache::Decode(":/tarsel/tree_collapsed.png");
  static const QImage treeExpanded = PictureCache::Decode(":/tarsel/tree_expanded.png");
  const QImage* image = nullptr;
  switch (picture) {
    case ResourcePicture::EventPressIcon:
      image = &pressIcon;
      break;
    case ResourcePicture::EventDelayIcon:
      image = &delayIcon;
      break;
    case ResourcePicture::EventReleaseIcon:
      image = &releaseIcon;
      break;
    case ResourcePicture::ListBackground:
      image = &listBackground;
      break;
    case ResourcePicture::SliderTrackEmpty:
      image = &emptyTrack;
      break;
    case ResourcePicture::SliderTrackFilled:
      image = &filledTrack;
      break;
    case ResourcePicture::AppIcon:
      image = &icon;
      break;
    case ResourcePicture::TreeCollapsed:
      image = &treeCollapsed;
      break;
    case ResourcePicture::TreeExpanded:
      image = &treeExpanded;
      break;
  }
  return image && !image->isNull() ? image : nullptr;
}

// The painter begins on target here and ends with the canvas, so target must outlive it.
QtCanvas::QtCanvas(QImage& target, PictureCache& pictures, std::string skinFolder,
                   TextLayoutCache* texts)
    : target_(target),
      painter_(&target),
      pictures_(pictures),
      texts_(texts),
      folder_(std::move(skinFolder)) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

Size QtCanvas::CanvasSize() const {
  return {target_.width(), target_.height()};
}

void QtCanvas::SetClip(std::optional<Rect> clip) {
  if (clip) {
    // A QRect built from two corners includes both, so left 10 and right 19 clip ten columns wide.
    painter_.setClipRect(QRect(QPoint(clip->left, clip->top), QPoint(clip->right, clip->bottom)));
  } else {
    painter_.setClipping(false);
  }
}

void QtCanvas::CopyPart(const QImage& source, int srcX, int srcY, int width, int height, int x,
                        int y) {
  if (width <= 0 || height <= 0) return;
  // Source mode copies pixels, alpha included, without blending; SourceOver is restored afterwards
  // so that later text and fills blend.
  painter_.setCompositionMode(QPainter::CompositionMode_Source);
  painter_.drawImage(QPoint(x, y), source, QRect(srcX, srcY, width, height));
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void QtCanvas::DrawSkinImage(std::string_view fileName, int x, int y) {
  if (const QImage* image = pictures_.Get(folder_, fileName)) {
    CopyPart(*image, 0, 0, image->width(), image->height(), x, y);
  }
}

void QtCanvas::DrawSkinImagePart(std::string_view fileName, int srcX, int srcY, int width,
                                 int height, int x, int y) {
  if (const QImage* image = pictures_.Get(folder_, fileName)) {
    CopyPart(*image, srcX, srcY, width, height, x, y);
  }
}

void QtCanvas::DrawResourceImagePart(ResourcePicture picture, int srcX, int srcY, int width,
                                     int height, int x, int y) {
  if (const QImage* image = ResourceImage(picture)) {
    CopyPart(*image, srcX, srcY, width, height, x, y);
  }
}

void QtCanvas::DrawSkinText(std::u16string_view text, int x, int y, Rgb colour, int pixelHeight) {
  DrawStyledText(text, x, y, colour, TextStyle{u"Arial", pixelHeight, 300});
}

void QtCanvas::DrawStyledText(std::u16string_view text, int x, int y, Rgb colour,
                              const TextStyle& style) {
  painter_.setPen(ToQColor(colour));
  // Top-left anchored, one line, never wrapped or clipped to a box. Both ways put the same pixels.
  if (texts_ && PlainLine(text)) {
    // The cached line carries its font and laid-out text, looked up by text, face, height and
    // weight.
    const TextLayoutCache::Line& line =
        texts_->Get(text, style.face, style.pixelHeight, style.weight);
    painter_.setFont(line.font);
    painter_.drawStaticText(QPointF(x, y), line.text);
    return;
  }
  painter_.setFont(SkinFont(style.face, style.pixelHeight, style.weight));
  // The box only anchors the text at its top-left corner: it is 10000 px wide and twice the pixel
  // height tall, for example 40 for 20.
  painter_.drawText(QRect(x, y, 10000, style.pixelHeight * 2), Qt::AlignLeft | Qt::AlignTop,
                    ToQString(text));
}

void QtCanvas::DrawSkinTextFitted(std::u16string_view text, int x, int y, Rgb colour,
                                  int pixelHeight, int maxWidth, TextElide elide) {
  // Measured with the same style that DrawStyledText paints with, so the elided width matches the
  // drawn text.
  const TextStyle style{u"Arial", pixelHeight, 300};
  const QFontMetrics metrics(SkinFont(style.face, style.pixelHeight, style.weight));
  const QString shown = metrics.elidedText(
      ToQString(text), elide == TextElide::Middle ? Qt::ElideMiddle : Qt::ElideRight,
      std::max(0, maxWidth));
  // The view borrows shown's UTF-16 buffer, which stays alive through the draw.
  DrawStyledText(std::u16string_view(reinterpret_cast<const char16_t*>(shown.utf16()),
                                     static_cast<std::size_t>(shown.size())),
                 x, y, colour, style);
}

// Always white and unfilled; a one-pixel pen makes a 10 by 10 frame span 11 pixels each way.
void QtCanvas::DrawFrameRect(int x, int y, int width, int height) {
  painter_.setPen(QPen(Qt::white, 1));
  painter_.setBrush(Qt::NoBrush);
  painter_.drawRect(x, y, width, height);
}

void QtCanvas::DrawLine(int x0, int y0, int x1, int y1, Rgb colour) {
  painter_.setPen(QPen(ToQColor(colour), 1));
  painter_.drawLine(x0, y0, x1, y1);
}

void QtCanvas::FillSolid(int x, int y, int width, int height, Rgb colour) {
  if (width > 0 && height > 0) painter_.fillRect(x, y, width, height, ToQColor(colour));
}

void QtCanvas::FillGradient(int x, int y, int width, int height, Rgb from, Rgb to,
                            bool horizontal) {
  if (width <= 0 || height <= 0) return;
  // From x to x+width when horizontal, else from y to y+height: width 100 at x 0 runs from 0 to
  // 100.
  QLinearGradient g(x, y, horizontal ? x + width : x, horizontal ? y : y + height);
  g.setColorAt(0, ToQColor(from));
  g.setColorAt(1, ToQColor(to));
  painter_.fillRect(x, y, width, height, g);
}

}  // namespace tarsel
