// Labels kept as the pixels they put on a window, between starts, in the user's cache folder.
// Drawing a window's first labels made the toolkit's font engines and rasterised every glyph: a
// third of the program's start, and most of a dialog's first paint. A label is kept with a hash of
// the pixels it was drawn over and is put back only over the very same pixels, so it gives what
// drawing gives. What the file holds is checked once per run, by drawing for real right after the
// first frame that used it: a change of fonts or font settings shows then, and the file learns it.
// Nothing here is ever the only copy of anything.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/canvas.h"
#include "platform/geometry.h"

namespace tarsel {

// What decides a label's pixels beside the pixels beneath it.
struct LabelKey {
  std::u16string_view text;
  TextStyle style;
  Rgb colour;
  int fitWidth = -1;  // the width a fitted text keeps within; -1 when drawn whole
  TextElide elide = TextElide::End;
};

// One label as drawn: where it put pixels (relative to its origin), a hash of what was there
// before, and the pixels after.
struct DrawnLabel {
  std::u16string key;  // the LabelKey and the target's pixel format, encoded
  QRect area;
  uint64_t beneath = 0;
  uint64_t digest = 0;  // hash of pixels
  std::vector<uint32_t> pixels;
};

class LabelPixelCache {
 public:
  LabelPixelCache();
  ~LabelPixelCache();
  LabelPixelCache(const LabelPixelCache&) = delete;
  LabelPixelCache& operator=(const LabelPixelCache&) = delete;

  // Keeps labels in file between starts; without a file nothing is kept or served.
  void KeepIn(std::filesystem::path file);
  bool Enabled() const { return !file_.empty(); }

  struct Entry {
    QRect area;
    uint64_t beneath = 0;
    uint64_t digest = 0;
    std::vector<uint32_t> pixels;
    bool verified = false;  // drawn, or found equal to a drawing, in this run
    bool used = false;      // served or drawn in this run: kept first when the file is full
  };
  // The entries kept for a key, read from the file when first needed; nullptr when none.
  std::vector<Entry>* Find(const std::u16string& key);
  // Adds or replaces what was drawn; each is verified.
  void Learn(std::vector<DrawnLabel> drawn);
  // Drops every entry not verified in this run: the file no longer matches the fonts.
  void ForgetUnverified();
  // Writes the file anew when something changed since it was read; false when it could not be
  // (said once; later saves are not tried).
  bool Save();
  // Forgets what is in memory until the next Find (the verified state is kept).
  void Release();
  // Saves, then releases, soon: in the event loop, never inside a paint pass.
  void SaveSoon();

 private:
  void Load();
  static uint64_t Mark(const std::u16string& key, const Entry& e);

  std::filesystem::path file_;
  bool loaded_ = false;
  bool changed_ = false;
  bool saveFailed_ = false;
  std::unique_ptr<QTimer> saveTimer_;
  std::unordered_map<std::u16string, std::vector<Entry>> entries_;
  // Entries found right in this run, by Mark: once verified, a label served again needs no check.
  std::unordered_set<uint64_t> verified_;
};

// The labels of one paint pass: served from the cache where the pixels beneath match, otherwise
// drawn, and the drawing kept for the cache.
class LabelPass {
 public:
  // serve false: every label is drawn (a pass that checks what was served).
  LabelPass(LabelPixelCache& cache, bool serve);

  // Draws the label at origin with draw(painter, origin); draw must set its own pen and font.
  using Draw = std::function<void(QPainter&, QPoint)>;
  // Puts the label's kept pixels at origin when they fit; false when it must be drawn.
  bool Serve(const LabelKey& key, QImage& target, QPoint origin, const QRect& allowed);
  // Draws with painter (open on target) and keeps what it put; box is the text's own box relative
  // to origin, allowed where drawing may go.
  void DrawKept(const LabelKey& key, QImage& target, QPainter& painter, QPoint origin,
                const QRect& box, const QRect& allowed, const Draw& draw);

  struct Served {
    std::u16string key;
    uint64_t beneath = 0;
    uint64_t digest = 0;
  };
  // Served labels the run has not yet seen drawn; they want a checking pass.
  const std::vector<Served>& Unverified() const { return unverified_; }
  std::vector<DrawnLabel>& Drawn() { return drawn_; }
  // True when a drawing of this pass differs from what was served for the same key over the same
  // pixels.
  bool Contradicts(const std::vector<Served>& served) const;

 private:
  LabelPixelCache& cache_;
  bool serve_;
  std::u16string key_;  // reused
  std::vector<Served> unverified_;
  std::vector<DrawnLabel> drawn_;
};

}  // namespace tarsel
