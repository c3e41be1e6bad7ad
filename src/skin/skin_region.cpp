/*
 * Hit test, picture choice and hover update over a span of SkinRegion. A region's index is its
 * position in the span, so empty slots keep a table's numbering.
 */
#include "skin/skin_region.h"

namespace tarsel {

int RegionAt(std::span<const SkinRegion> regions, int x, int y) {
  for (std::size_t i = 0; i < regions.size(); ++i) {
    if (regions[i].inUse && regions[i].rect.Contains(x, y)) return static_cast<int>(i);
  }
  return kNoRegion;
}

std::string_view RegionPicture(const SkinRegion& region) {
  return region.state == 1 ? region.hoverPicture : region.normalPicture;
}

bool UpdateHover(std::span<SkinRegion> regions, int hovered) {
  bool changed = false;
  for (std::size_t i = 0; i < regions.size(); ++i) {
    SkinRegion& r = regions[i];
    if (!r.inUse || !r.followsHover) continue;
    // kNoRegion (-1) equals no index, so passing it returns every hover-following region to 0.
    const uint32_t state = static_cast<int>(i) == hovered ? 1 : 0;
    if (r.state != state) {
      r.state = state;
      changed = true;
    }
  }
  return changed;
}

}  // namespace tarsel
