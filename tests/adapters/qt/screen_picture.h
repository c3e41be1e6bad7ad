// Looking for a picture on the screen of the X server the process runs on.
#pragma once

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QScreen>
#include <QThread>
#include <optional>
#include <vector>

namespace tarsel::testing {

inline QImage GrabScreen() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
      QImage::Format_RGB32);
}

// Where picture lies on the screen: the top-left offset at which the sample points of the picture
// (points nothing is drawn over) all match. Reads the rows directly: the benchmarks search a whole
// screen on every poll while a window opens, and a slow search would be timed with the window.
inline std::optional<QPoint> FindPicture(const QImage& screen, const QImage& picture,
                                         const std::vector<QPoint>& samples) {
  if (samples.empty() || screen.depth() != 32) return std::nullopt;
  // Colours without alpha: what the screen holds there is no colour.
  auto colour = [](QRgb pixel) { return pixel & 0xFFFFFFu; };
  const QPoint first = samples.front();
  const QRgb wanted = colour(picture.pixel(first));
  for (int y = 0; y + picture.height() <= screen.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y + first.y()));
    for (int x = 0; x + picture.width() <= screen.width(); ++x) {
      if (colour(line[x + first.x()]) != wanted) continue;
      bool all = true;
      for (QPoint s : samples) {
        if (colour(screen.pixel(x + s.x(), y + s.y())) != colour(picture.pixel(s))) {
          all = false;
          break;
        }
      }
      if (all) return QPoint(x, y);
    }
  }
  return std::nullopt;
}

// Polls the screen until picture shows (or, with gone, until it no longer does).
inline std::optional<QPoint> WaitForPicture(const QImage& picture,
                                            const std::vector<QPoint>& samples, bool gone = false,
                                            int ms = 15000) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    const std::optional<QPoint> at = FindPicture(GrabScreen(), picture, samples);
    if (at.has_value() != gone) return gone ? std::optional<QPoint>(QPoint()) : at;
    QThread::msleep(150);
  }
  return std::nullopt;
}

}  // namespace tarsel::testing
