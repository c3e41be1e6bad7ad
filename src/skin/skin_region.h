// The clickable regions of a skinned window: a table of rectangles, each with the pictures it
// shows and a state word, and the hit test and hover over such a table. The main window and the
// skinned dialogs all use these.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/geometry.h"

namespace tarsel {

// One clickable region of a skinned window.
struct SkinRegion {
  Rect rect;  // inclusive on all four sides
  // File names in the window's skin folder; a window that draws its pictures itself leaves them
  // empty.
  std::string normalPicture;
  std::string hoverPicture;
  std::string leavePicture;
  // 0 or 1: the hover state of a button, or the tick of an option box.
  uint32_t state = 0;
  // False for an option box, whose state is its tick and does not follow the pointer.
  bool followsHover = true;
  bool inUse = true;  // false for an empty slot of a numbered table
};

inline constexpr int kNoRegion = -1;

// Index of the first region in use whose rectangle contains (x, y), or kNoRegion.
int RegionAt(std::span<const SkinRegion> regions, int x, int y);

// The picture a region shows for its state: the hover picture for 1, the normal one otherwise.
std::string_view RegionPicture(const SkinRegion& region);

// The pointer is over region hovered (kNoRegion for none): that region's state becomes 1 and
// every other region that follows hover goes back to 0. Returns true when any state changed.
bool UpdateHover(std::span<SkinRegion> regions, int hovered);

}  // namespace tarsel
