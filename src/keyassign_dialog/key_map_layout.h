// Where the key-assignment dialog's parts sit: its ten skin buttons, the child controls, and the
// places of its texts (client pixels of the 326 x 276 background).
#pragma once

#include <array>
#include <cstdint>

#include "platform/geometry.h"
#include "skin/skin_region.h"

namespace tarsel {

enum KeyMapRegion : int {
  kKeyMapClose = 0,
  kKeyMapTabSingleCombine = 1,
  kKeyMapTabMacro = 2,
  kKeyMapTabBasic = 3,
  kKeyMapTabAdvance = 4,
  kKeyMapTabStrip = 5,
  kKeyMapTick = 6,
  kKeyMapDefault = 7,
  kKeyMapCancel = 8,
  kKeyMapSave = 9,
};
inline constexpr std::size_t kKeyMapRegionCount = 10;

enum KeyMapPage : uint8_t {
  PageSingleCombine = 0,
  PageMacro = 1,
  PageBasic = 2,
  PageAdvance = 3,
};

// The dialog's size when its background picture cannot be read.
inline constexpr Size kKeyMapFallbackSize{326, 276};

// Child controls: left, top, width, height.
struct ControlPlace {
  int x, y, width, height;
  constexpr Rect ClientRect() const { return {x, y, x + width - 1, y + height - 1}; }
};
inline constexpr ControlPlace kFunctionTreePlace{10, 60, 295, 160};
inline constexpr ControlPlace kSingleEditPlace{20, 89, 280, 15};
inline constexpr ControlPlace kCombineEditPlace{20, 139, 280, 15};
inline constexpr ControlPlace kMacroListPlace{20, 79, 280, 150};

inline constexpr int kSingleEditId = 1013;
inline constexpr int kCombineEditId = 1012;
inline constexpr int kCommandDeleteAll = 32789;

// The table the dialog rebuilds at every opening, all states 0.
std::array<SkinRegion, kKeyMapRegionCount> KeyMapRegions();

// The tick box first, with a margin of 5 pixels around it; then the first region that holds the
// point; kNoRegion for none.
int KeyMapHitTest(const std::array<SkinRegion, kKeyMapRegionCount>& regions, int x, int y);

}  // namespace tarsel
