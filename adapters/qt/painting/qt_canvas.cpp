/*
 * Implements Canvas by drawing into one QImage through a QPainter that lives as long as the
 * canvas. Skin and built-in pictures come from the PictureCache and are copied straight into the
 * target image, past the painter, so the canvas keeps its own clip rectangle for those copies as
 * well as setting the painter's. Text takes one of two routes: a prepared line from the
 * TextLayoutCache, or a full layout through drawText. Lines, frames and fills go through the
 * painter.
 */
#include "qt/painting/qt_canvas.h"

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

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Tabs and line breaks need the full layout; every other line can come laid out from the cache.
bool PlainLine(std::u16string_view text) {
  // Any code unit below a space, such as a tab or a line break, sends the text to the full layout;
  // empty text counts as plain.
  return std::none_of(text.begin(), text.end(), [](char16_t c) { return c < u' '; });
}

}  // namespace

QtCanvas::QtCanvas(QImage& target, PictureCache& pictures, std::string skinFolder,
                   TextLayoutCache* texts)
    : target_(target),
      clip_(target.rect()),
      painter_(&target),
      pictures_(pictures),
      texts_(texts),
      folder_(std::move(skinFolder)) {
  // Shapes are drawn without antialiasing, so one-pixel lines and frames fill whole pixels; only
  // text is smoothed.
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

Size QtCanvas::CanvasSize() const {
  // The size of the whole target, whatever clip is set.
  return {target_.width(), target_.height()};
}

void QtCanvas::SetClip(std::optional<Rect> clip) {
  if (clip) {
    // A QRect built from two points counts both corners as inside, so left 0 and right 9 give a
    // width of 10.
    clip_ = QRect(QPoint(clip->left, clip->top), QPoint(clip->right, clip->bottom));
    painter_.setClipRect(clip_);
  } else {
    // Without a clip, picture copies are bounded by the whole target and the painter stops
    // clipping.
    clip_ = target_.rect();
    painter_.setClipping(false);
  }
}

void QtCanvas::CopyPart(const OpaquePicture& source, int srcX, int srcY, int width, int height,
                        int x, int y) {
  // Opaque pixels are copied, never blended: written straight into the target, which the
  // painter draws into without keeping any of it.
  source.CopyTo(target_, QRect(srcX, srcY, width, height), QPoint(x, y), clip_);
}

void QtCanvas::DrawSkinImage(std::string_view fileName, int x, int y) {
  // A missing or undecodable picture draws nothing and leaves the target as it was.
  if (const OpaquePicture* picture = pictures_.Get(folder_, fileName)) {
    CopyPart(*picture, 0, 0, picture->width(), picture->height(), x, y);
  }
}

void QtCanvas::DrawSkinImagePart(std::string_view fileName, int srcX, int srcY, int width,
                                 int height, int x, int y) {
  if (const OpaquePicture* picture = pictures_.Get(folder_, fileName)) {
    CopyPart(*picture, srcX, srcY, width, height, x, y);
  }
}

void QtCanvas::DrawResourceImagePart(ResourcePicture picture, int srcX, int srcY, int width,
                                     int height, int x, int y) {
  if (const OpaquePicture* resource = pictures_.Resource(picture)) {
    CopyPart(*resource, srcX, srcY, width, height, x, y);
  }
}

void QtCanvas::DrawSkinText(std::u16string_view text, int x, int y, Rgb colour, int pixelHeight) {
  // Skin text is always Arial at weight 300; pixelHeight is the cell height that SkinFont turns
  // into a pixel size.
  DrawStyledText(text, x, y, colour, TextStyle{u"Arial", pixelHeight, 300});
}

void QtCanvas::DrawStyledText(std::u16string_view text, int x, int y, Rgb colour,
                              const TextStyle& style) {
  painter_.setPen(ToQColor(colour));
  // Top-left anchored, one line, never wrapped or clipped to a box. Both ways put the same pixels.
  if (texts_ && PlainLine(text)) {
    // The returned reference holds only until the next Get on the cache, so it is used at once and
    // not kept.
    const TextLayoutCache::Line& line =
        texts_->Get(text, style.face, style.pixelHeight, style.weight);
    painter_.setFont(line.font);
    painter_.drawStaticText(QPointF(x, y), line.text);
    return;
  }
  painter_.setFont(SkinFont(style.face, style.pixelHeight, style.weight));
  // A box far wider than any line, and twice the cell height, anchors the text at its top-left
  // corner.
  painter_.drawText(QRect(x, y, 10000, style.pixelHeight * 2), Qt::AlignLeft | Qt::AlignTop,
                    ToQString(text));
}

void QtCanvas::DrawSkinTextFitted(std::u16string_view text, int x, int y, Rgb colour,
                                  int pixelHeight, int maxWidth, TextElide elide) {
  const TextStyle style{u"Arial", pixelHeight, 300};
  // The metrics come from the same font DrawStyledText will use, so the elided width matches the
  // drawn width.
  const QFontMetrics metrics(SkinFont(style.face, style.pixelHeight, style.weight));
  const QString shown = metrics.elidedText(
      ToQString(text), elide == TextElide::Middle ? Qt::ElideMiddle : Qt::ElideRight,
      std::max(0, maxWidth));
  // The view points into shown's UTF-16 buffer, which outlives this call.
  DrawStyledText(std::u16string_view(reinterpret_cast<const char16_t*>(shown.utf16()),
                                     static_cast<std::size_t>(shown.size())),
                 x, y, colour, style);
}

void QtCanvas::DrawFrameRect(int x, int y, int width, int height) {
  // Frames are always a white one-pixel outline with no fill; with such a pen, drawRect(0, 0, 10,
  // 5) marks pixels 0 through 10 across.
  painter_.setPen(QPen(Qt::white, 1));
  painter_.setBrush(Qt::NoBrush);
  painter_.drawRect(x, y, width, height);
}

void QtCanvas::DrawLine(int x0, int y0, int x1, int y1, Rgb colour) {
  painter_.setPen(QPen(ToQColor(colour), 1));
  painter_.drawLine(x0, y0, x1, y1);
}

void QtCanvas::FillSolid(int x, int y, int width, int height, Rgb colour) {
  // An empty or negative width or height draws nothing.
  if (width > 0 && height > 0) painter_.fillRect(x, y, width, height, ToQColor(colour));
}

void QtCanvas::FillGradient(int x, int y, int width, int height, Rgb from, Rgb to,
                            bool horizontal) {
  if (width <= 0 || height <= 0) return;
  // The gradient runs from the left edge to the right edge when horizontal, otherwise from the top
  // edge to the bottom edge, so from sits at the start and to at the end.
  QLinearGradient g(x, y, horizontal ? x + width : x, horizontal ? y : y + height);
  g.setColorAt(0, ToQColor(from));
  g.setColorAt(1, ToQColor(to));
  painter_.fillRect(x, y, width, height, g);
}

}  // namespace tarsel
