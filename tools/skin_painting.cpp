// Drawing helpers shared by all skin artwork.
#include "skin_painting.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>

namespace tarsel::skin_art {

// Format_ARGB32 keeps an alpha channel, so a transparent fill stays transparent in the PNG. The
// fill is needed because a new QImage starts with uninitialised pixels.
QImage BlankPicture(int width, int height, const QColor& fill) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(fill);
  return image;
}

// The helpers below that want hard pixel edges turn antialiasing off only between save and
// restore, so this setting holds again once they return.
void PreparePainter(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
}

// The family list gives the fallback order. A pixel size rather than a point size keeps the glyph
// height independent of the offscreen screen's resolution.
QFont UiFont(Language language, int pixelSize, bool bold) {
  QFont font;
  // Chinese pictures prefer the CJK face; Latin letters in them fall back to the sans.
  if (language == Language::Chinese) {
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Liberation Sans")});
  } else {
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("WenQuanYi Micro Hei")});
  }
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

// A string_view need not end in a null, so the length is passed explicitly; an empty view gives an
// empty QString.
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Draws a one-pixel outline that stays inside rect and has no blurred edges.
void CrispFrame(QPainter& painter, const QRect& rect, const QColor& colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(colour);
  painter.setBrush(Qt::NoBrush);
  // Without antialiasing a 1-pixel pen covers x .. x + width, so shrink by one.
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  painter.restore();
}

void RoundedBox(QPainter& painter, const QRect& rect, qreal radius, const QBrush& fill,
                const QColor& border) {
  painter.save();
  // Antialiasing stays on here. The half-pixel inset centres the one-pixel pen on the outermost
  // pixel ring: for a rect 20 wide, inner spans 0.5 to 19.5 and the stroke covers 0 to 20.
  const QRectF inner = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(border, 1.0));
  painter.setBrush(fill);
  painter.drawRoundedRect(inner, radius, radius);
  painter.restore();
}

QBrush VerticalGradient(const QRect& rect, const QColor& top, const QColor& bottom) {
  // The gradient is fixed to rect's position in painter coordinates, so filling a different rect
  // with this brush shows a shifted part of it.
  QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
  gradient.setColorAt(0.0, top);
  gradient.setColorAt(1.0, bottom);
  return QBrush(gradient);
}

void CentredText(QPainter& painter, const QRect& rect, const QString& text, const QFont& font,
                 const QColor& colour) {
  painter.save();
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(rect, Qt::AlignCenter, text);
  painter.restore();
}

namespace {

// Returns the tip first, then the two base corners, forming a triangle size wide and size/2 deep
// around (cx, cy). Chevron relies on this order. Any direction other than 0, 1 or 2 points down.
QPolygonF ArrowPoints(qreal cx, qreal cy, qreal size, int direction) {
  const qreal h = size / 2;
  switch (direction) {
    case 0:  // left
      return QPolygonF({{cx - h, cy}, {cx + h, cy - h}, {cx + h, cy + h}});
    case 1:  // right
      return QPolygonF({{cx + h, cy}, {cx - h, cy - h}, {cx - h, cy + h}});
    case 2:  // up
      return QPolygonF({{cx, cy - h}, {cx - h, cy + h}, {cx + h, cy + h}});
    default:  // down
      return QPolygonF({{cx, cy + h}, {cx - h, cy - h}, {cx + h, cy - h}});
  }
}

}  // namespace

void Arrow(QPainter& painter, qreal cx, qreal cy, qreal size, int direction, const QColor& colour) {
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPolygon(ArrowPoints(cx, cy, size, direction));
  painter.restore();
}

void Chevron(QPainter& painter, qreal cx, qreal cy, qreal size, int direction,
             const QColor& colour) {
  painter.save();
  QPen pen(colour, 1.6);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  QPolygonF points = ArrowPoints(cx, cy, size, direction);
  // The tip, then both ends: draw the two strokes that meet at the tip.
  painter.drawPolyline(QPolygonF({points[1], points[0], points[2]}));
  painter.restore();
}

void DrawPanelHeader(QPainter& painter, const QRect& rect, int foldState) {
  painter.save();
  // With antialiasing off, the fill and both one-pixel lines land on whole pixel rows.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(rect,
                   VerticalGradient(rect, colour::kPanelHeaderTop, colour::kPanelHeaderBottom));
  painter.setPen(QColor(232, 235, 239));
  painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
  painter.setPen(colour::kAccent);
  painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
  // Restored before the chevron, so the chevron is drawn with the caller's antialiasing.
  painter.restore();

  const qreal cx = rect.right() - 10;
  // Example: top 0 and height 24 give cy 11.5, with cx ten pixels left of the right edge.
  const qreal cy = rect.top() + rect.height() / 2.0 - 0.5;
  const QColor ink(70, 74, 82);
  // A header drawn alike folded and unfolded cannot tell which holds, so it shows no mark.
  if (foldState == 1) {
    Chevron(painter, cx, cy, 7, 3, ink);
  } else if (foldState == 2) {
    Chevron(painter, cx, cy, 7, 1, ink);
  }
}

void DrawPanelBody(QPainter& painter, const QRect& rect) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(rect, colour::kPanel);
  painter.setPen(colour::kPanelEdge);
  painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
  painter.restore();
}

void DrawDarkButton(QPainter& painter, const QRect& rect, bool hover, bool accent) {
  QColor top = colour::kButtonTop;
  QColor bottom = colour::kButtonBottom;
  QColor border(86, 92, 104);
  // Accent wins over hover. Hover alone turns a plain button dark red with an accent border.
  if (accent) {
    top = hover ? QColor(248, 62, 40) : QColor(206, 24, 12);
    bottom = hover ? QColor(196, 22, 10) : QColor(150, 12, 6);
    border = hover ? QColor(255, 120, 100) : colour::kAccent;
  } else if (hover) {
    top = QColor(96, 34, 32);
    bottom = QColor(66, 22, 22);
    border = colour::kAccent;
  }
  RoundedBox(painter, rect, 3, VerticalGradient(rect, top, bottom), border);
  // A faint top highlight gives the button some body.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  // The line runs one row below the top and three pixels in from each side, so it stays inside the
  // border and clear of the radius-3 corners.
  QColor shine = accent ? QColor(255, 140, 120, 110) : QColor(255, 255, 255, hover ? 40 : 28);
  painter.setPen(shine);
  painter.drawLine(rect.left() + 3, rect.top() + 1, rect.right() - 3, rect.top() + 1);
  painter.restore();
}

}  // namespace tarsel::skin_art
