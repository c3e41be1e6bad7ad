/*
 * Builds the main window's clickable rectangles and the positions of the folding left-hand
 * sections. Compute derives each section's top from the lighting and response-time folds. The
 * region table holds fixed rectangles for the title bar, effect controls and bottom buttons.
 * Update moves the rest whenever the layout changes.
 */
#include "mainwindow/main_layout.h"

namespace tarsel {

SectionLayout SectionLayout::Compute(bool lightingCollapsed, bool responseTimeCollapsed) {
  SectionLayout layout;
  // A folded lighting section leaves 30 pixels of height instead of 225, and every section below
  // shifts up by 195.
  layout.lightingHeight = lightingCollapsed ? 30 : 225;
  // For example, with both sections unfolded: 225 + 220 + 75 = 520. With both folded: 30 + 220 +
  // 40 = 290.
  layout.reportRateTop = layout.lightingHeight + 220 + (responseTimeCollapsed ? 40 : 75);
  layout.lighting = {19, 110};
  layout.macroStrip = {19, layout.lightingHeight + 110};
  layout.gameMode = {19, layout.lightingHeight + 165};
  layout.responseTime = {19, layout.lightingHeight + 220};
  layout.reportRate = {19, layout.reportRateTop};
  layout.responseList = {27, layout.lightingHeight + 47};
  return layout;
}

MainRegionTable::MainRegionTable() {
  // Entries start unused, so numbers never set, such as 8 and 13, make Find return nullptr.
  for (SkinRegion& r : regions_) r.inUse = false;
  const auto set = [this](int n, Rect r) {
    regions_[n].rect = r;
    regions_[n].inUse = true;
  };
  set(kRegionHelp, {936, 5, 952, 20});
  set(kRegionMinimise, {957, 5, 973, 20});
  set(kRegionClose, {978, 5, 994, 20});
  set(kRegionEffectSelector, {28, 158, 248, 173});
  set(kRegionDirection1, {29, 197, 64, 212});
  set(kRegionDirection2, {79, 197, 114, 212});
  set(kRegionDirection3, {129, 197, 164, 212});
  set(kRegionDirection4, {179, 197, 214, 212});
  set(kRegionProfile, {19, 605, 89, 633});
  set(kRegionDefault, {800, 605, 857, 635});
  set(kRegionCancel, {861, 605, 918, 635});
  set(kRegionSave, {923, 605, 980, 635});
  // These are the regions whose rectangles depend on the layout; they are marked in use here and
  // given rectangles by the Update call that follows.
  for (int n : {9, 10, 11, 12, 18, 19, 20, 21}) regions_[n].inUse = true;
  // Starts from the unfolded layout, so the table is complete before any fold changes.
  Update(SectionLayout::Compute(false, false));
}

void MainRegionTable::Update(const SectionLayout& layout) {
  const int lightingHeight = layout.lightingHeight;
  regions_[kRegionMacroManagement].rect = {19, lightingHeight + 120, 259, lightingHeight + 138};
  regions_[kRegionGameModeOn].rect = {34, lightingHeight + 198, 44, lightingHeight + 207};
  regions_[kRegionGameModeOff].rect = {88, lightingHeight + 198, 115, lightingHeight + 207};
  regions_[kRegionResponseTime].rect = {28, lightingHeight + 248, 248, lightingHeight + 264};
  // The lighting header stays at its fixed place at the top of the panel, since it is the part of
  // the lighting section that remains when folded.
  regions_[kRegionLightingHeader].rect = {19, 110, 261, 130};
  regions_[kRegionGameModeHeader].rect = {19, lightingHeight + 165, 261, lightingHeight + 185};
  regions_[kRegionResponseTimeHeader].rect = {19, lightingHeight + 220, 261, lightingHeight + 240};
  regions_[kRegionReportRateHeader].rect = {19, layout.reportRateTop, 261,
                                            layout.reportRateTop + 20};
}

const SkinRegion* MainRegionTable::Find(int region) const {
  // Negative numbers and numbers past the table, such as swatches, the logo and the view switches,
  // have no entry.
  if (region < 0 || region >= static_cast<int>(kMainRegionCount)) return nullptr;
  const SkinRegion& r = regions_[region];
  return r.inUse ? &r : nullptr;
}

}  // namespace tarsel
