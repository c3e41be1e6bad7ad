/*
 * Finds the main window's region under a point by testing candidates in a fixed order, so earlier
 * tests win where rectangles overlap. Most regions come from the state's region table, whose
 * computed rectangles follow the section layout. The colour swatches, Win lock switches, view
 * switches and logo are tested by coordinates alone. The fold flags decide which sections'
 * controls can be hit at all.
 */
#include "mainwindow/main_hit_test.h"

#include <initializer_list>

#include "config/lighting_effects.h"
#include "lighting/color_view.h"

namespace tarsel {

namespace {

// Returns the first number in the list whose table rectangle holds the point; numbers without a
// table entry never match.
int FirstOf(const MainRegionTable& regions, std::initializer_list<int> numbers, int x, int y) {
  for (int n : numbers) {
    if (regions.Contains(n, x, y)) return n;
  }
  return kRegionNone;
}

}  // namespace

int MainHitTest(const MainWindowState& state, uint8_t effect, int x, int y) {
  const MainRegionTable& regions = state.regions;
  const int lightingHeight = state.layout.lightingHeight;
  // The title-bar buttons and the lighting header can be hit whatever the folds are.
  int r =
      FirstOf(regions, {kRegionHelp, kRegionMinimise, kRegionClose, kRegionLightingHeader}, x, y);
  if (r != kRegionNone) return r;

  if (!state.lightingCollapsed) {
    // The key-assignment and DIY view switches exist only for per-key effects.
    if (IsPerKeyEffect(effect)) {
      if (kKeymapViewSwitch.Contains(x, y)) return kRegionKeymapView;
      if (kDiyViewSwitch.Contains(x, y)) return kRegionDiyView;
    }
    r = FirstOf(regions,
                {kRegionEffectSelector, kRegionDirection1, kRegionDirection2, kRegionDirection3,
                 kRegionDirection4, kRegionMacroManagement},
                x, y);
    if (r != kRegionNone) return r;
    // Eight swatches 25 pixels apart on a fixed row, numbered from kRegionSwatchFirst; for example
    // k = 3 covers x 103 to 123, y 223 to 243.
    for (int k = 0; k < 8; ++k) {
      if (Rect{28 + 25 * k, 223, 48 + 25 * k, 243}.Contains(x, y)) return kRegionSwatchFirst + k;
    }
  } else if (regions.Contains(kRegionMacroManagement, x, y)) {
    return kRegionMacroManagement;
  }

  if (!state.gameModeCollapsed) {
    r = FirstOf(regions, {kRegionGameModeOn, kRegionGameModeOff, kRegionGameModeHeader}, x, y);
    if (r != kRegionNone) return r;
    // Win lock switches sit on the game-mode row, offset by lightingHeight; unfolded (225) that
    // row spans y 423 to 432.
    if (Rect{164, lightingHeight + 198, 174, lightingHeight + 207}.Contains(x, y))
      return kRegionWinLockOn;
    if (Rect{218, lightingHeight + 198, 245, lightingHeight + 207}.Contains(x, y))
      return kRegionWinLockOff;
  } else if (regions.Contains(kRegionGameModeHeader, x, y)) {
    return kRegionGameModeHeader;
  }

  // The response-time selector counts only while its section is unfolded; its header below is
  // tested either way.
  if (!state.responseTimeCollapsed && regions.Contains(kRegionResponseTime, x, y)) {
    return kRegionResponseTime;
  }
  r = FirstOf(regions,
              {kRegionResponseTimeHeader, kRegionReportRateHeader, kRegionProfile, kRegionDefault,
               kRegionCancel, kRegionSave},
              x, y);
  if (r != kRegionNone) return r;
  // The logo is tested last, after every table region.
  if (kLogoArea.Contains(x, y)) return kRegionLogo;
  return kRegionNone;
}

}  // namespace tarsel
