// An opaque picture as the skins are drawn from it. Skin pictures are mostly flat colour, so most
// are kept as runs of one colour per row: the main window's background takes about 80 KB that
// way against 2.5 MB as pixels, and the program weighs what it shows, not what it decoded. A
// picture whose runs would not save much is kept as plain pixels.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarsel {

class OpaquePicture {
 public:
  OpaquePicture() = default;

  bool isNull() const { return width_ <= 0 || height_ <= 0; }
  int width() const { return width_; }
  int height() const { return height_; }
  QSize size() const { return {width_, height_}; }
  QRgb pixel(int x, int y) const;
  bool KeptAsRuns() const { return !runs_.empty(); }
  // What the picture holds in memory.
  std::size_t Bytes() const;

  // Copies source (in the picture's coordinates) to target with its top-left at `at`, as
  // QPainter's drawImage does in Source mode: the part of source outside the picture is dropped
  // and the destination moves with it; nothing is written outside target or outside clip.
  // target must be a 32-bit image.
  void CopyTo(QImage& target, QRect source, QPoint at, QRect clip) const;
  // The whole picture as Format_RGB32 pixels.
  QImage ToImage() const;

  // Takes the rows of a picture one at a time, top to bottom, so that a large picture never
  // needs to exist as pixels when its runs are small.
  class Builder {
   public:
    Builder(int width, int height);
    // One row of `width` opaque pixels.
    void AddRow(const QRgb* row);
    // The picture, null unless every row was added.
    OpaquePicture Finish();

   private:
    void SwitchToPixels();

    int width_;
    int height_;
    int rows_ = 0;
    bool failed_ = false;
    std::vector<uint32_t> rowStarts_;
    std::vector<uint64_t> runs_;
    QImage pixels_;
  };

 private:
  // Takes the pixels of an opaque image (Format_RGB32) as they are, kept as pixels.
  static OpaquePicture FromPixels(QImage pixels);

  int width_ = 0;
  int height_ = 0;
  // Runs: row y's runs are runs_[rowStarts_[y]] up to runs_[rowStarts_[y + 1]], each with its
  // length in the high half and its colour in the low half.
  std::vector<uint32_t> rowStarts_;
  std::vector<uint64_t> runs_;
  QImage pixels_;  // when not kept as runs
};

}  // namespace tarsel
