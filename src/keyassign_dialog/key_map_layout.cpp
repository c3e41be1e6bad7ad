/*
 * Builds the key-assignment dialog's table of ten skin regions and hit-tests client points against
 * it. The table's order is the KeyMapRegion order, close button at 0 through Save at 9. The hit
 * test gives the small tick box a larger target than its picture, and otherwise takes the first
 * region in that order that holds the point.
 */
#include "keyassign_dialog/key_map_layout.h"

namespace tarsel {
namespace {

// The tick box's picture rect {19, 251, 29, 260} grown by 5 pixels on every side: a press at (15,
// 247) misses the picture but still counts as the tick.
constexpr Rect kTickMargin{14, 246, 34, 265};

// Only the tick box passes followsHover false; every other region keeps the default true.
SkinRegion Region(Rect rect, const char* normal, const char* over, bool followsHover = true) {
  SkinRegion r;
  r.rect = rect;
  r.normalPicture = normal;
  r.hoverPicture = over;
  r.followsHover = followsHover;
  return r;
}

}  // namespace

std::array<SkinRegion, kKeyMapRegionCount> KeyMapRegions() {
  // Entries must stay in KeyMapRegion order. The tab strip at 5 overlaps the four tabs in rows 31
  // to 36, and the tabs come first, so (40, 33) hits the first tab, not the strip.
  return {
      Region({303, 2, 318, 17}, "button-close-normal.png", "button-close-over.png"),
      Region({0, 31, 81, 57}, "large_button.png", "large_button.png"),
      Region({81, 31, 162, 57}, "large_button.png", "large_button.png"),
      Region({162, 31, 243, 57}, "large_button.png", "large_button.png"),
      Region({243, 31, 324, 57}, "large_button.png", "large_button.png"),
      Region({0, 30, 325, 36}, "single_combine_option.png", "single_combine_option.png"),
      // The tick box's state is its tick: 0 "Disable.png" (key enabled), 1 "Enable.png".
      Region({19, 251, 29, 260}, "Disable.png", "Enable.png", false),
      Region({156, 246, 197, 268}, "button-cancel-normal.png", "button-cancel-over.png"),
      Region({210, 246, 251, 268}, "button-cancel-normal.png", "button-cancel-over.png"),
      Region({264, 246, 305, 268}, "button-save-normal.png", "button-save-over.png"),
  };
}

int KeyMapHitTest(const std::array<SkinRegion, kKeyMapRegionCount>& regions, int x, int y) {
  // Tested before the table, so the margin wins over any region it overlaps.
  if (kTickMargin.Contains(x, y)) return kKeyMapTick;
  return RegionAt(regions, x, y);
}

}  // namespace tarsel
