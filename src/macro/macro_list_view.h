// One of the macro manager's two lists: rows drawn over the window's picture in a bold white
// font with a black shadow, the selected row in cyan, scrolled by the wheel. The rows themselves
// belong to the macro editor; the view keeps only where it is and which row is on top.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/geometry.h"

namespace tarsel {

class MacroListView {
 public:
  enum class Kind : uint8_t {
    Names,   // the macro list
    Events,  // event rows: key rows show an arrow for press or release, delay rows a clock
  };
  static constexpr int kRowHeight = 18;
  static constexpr int kFontHeight = 16;
  static constexpr int kShadowOffset = 2;

  MacroListView(Kind kind, Rect area) : kind_(kind), area_(area) {}

  Kind ListKind() const { return kind_; }
  const Rect& Area() const { return area_; }
  bool Contains(int x, int y) const { return area_.Contains(x, y); }
  // The row under a client point, if any.
  std::optional<std::size_t> RowAt(int x, int y, std::size_t rowCount) const;
  // The row's rectangle in client pixels (it may lie outside the area when scrolled away).
  Rect RowRect(std::size_t row) const;
  std::size_t VisibleRows() const;

  void Reset() { top_ = 0; }
  // One wheel notch moves three rows.
  void Scroll(int notches, std::size_t rowCount);
  void EnsureVisible(std::size_t row, std::size_t rowCount);

  void Paint(Canvas& canvas, const std::vector<std::u16string>& rows,
             std::optional<std::size_t> selected, bool enabled = true) const;

 private:
  void ClampTop(std::size_t rowCount);

  Kind kind_;
  Rect area_;
  std::size_t top_ = 0;
};

}  // namespace tarsel
