/*
 * Paints the main window from the window state and the device state block, and owns the three bit
 * sliders for speed, brightness and report rate. Paint draws the fixed parts, then each section,
 * then any open drop-down and the help panel on top. Afterwards it records each visible slider's
 * position. TakeSliderNotice compares a slider's notice with that record and writes only a changed
 * position into the block. SetSlidersFromBlock goes the other way, setting all three sliders from
 * the block before the next repaint.
 */
#include "mainwindow/main_view.h"

#include <optional>

#include "lighting/color_view.h"
#include "mainwindow/keyboard_view.h"
#include "skin/skin_palette.h"
#include "skin/slider_strip.h"

namespace tarsel {

namespace {

constexpr char16_t kHomePage[] = u"www.brenmor.example";

// Whether a keyboard is connected, drawn at the right of the keyboard card's caption.
constexpr Point kConnectionLamp{790, 167};
constexpr Point kConnectionText{806, 164};
constexpr int kConnectionTextSize = 13;

// Slots of lastDrawnSliderPos_.
int SliderSlot(int controlId) {
  // Returns -1 for any other control, which callers treat as having no slot.
  switch (controlId) {
    case kSpeedSliderId:
      return 0;
    case kBrightnessSliderId:
      return 1;
    case kReportRateSliderId:
      return 2;
    default:
      return -1;
  }
}

void InitSlider(CBitSlider& slider, int id, int maximum, std::optional<int> position) {
  // Range starts at 0 and moves one step per line or page, so each position is one value of the
  // block's field.
  slider.SetRange(0, maximum);
  slider.SetLineSize(1);
  slider.SetPageSize(1);
  // Without a position given, as for the speed slider, the slider keeps the position it already
  // has.
  if (position) slider.SetPos(*position, false);
  slider.SetControlId(id);
}

}  // namespace

// All three sliders send their notices to the same sink, which tells them apart by control id.
MainView::MainView(MainWindowState& state, DeviceStateBlock& block, MessageSink& sliderNotices)
    : state_(state),
      block_(block),
      speedSlider_(sliderNotices),
      brightnessSlider_(sliderNotices),
      reportRateSlider_(sliderNotices) {}

void MainView::PlaceSliders() {
  speedSlider_.Place(28, 303);
  brightnessSlider_.Place(28, 260);
  reportRateSlider_.Place(28, 530);
}

void MainView::InitSliders() {
  // Ranges: speed 0 to 9, brightness 0 to 50, report rate 0 to 3.
  InitSlider(speedSlider_, kSpeedSliderId, 9, std::nullopt);
  InitSlider(brightnessSlider_, kBrightnessSliderId, 50, 1);
  InitSlider(reportRateSlider_, kReportRateSliderId, 3, 1);
}

void MainView::Paint(Canvas& canvas, Language language, KeyboardPresence presence) {
  PaintFixedParts(canvas, language, presence);
  // Sections are drawn before the drop-down and help panel, so those cover whatever lies under
  // them.
  tarsel::PaintLightingSection(canvas, block_, LightingView(language), Sliders());
  PaintMacroStrip(canvas, language);
  performance_.Paint(canvas, block_, PerformanceViewState(language));
  PaintDropDown(canvas, language);
  if (state_.helpPanelOpen) PaintHelpPanel(canvas, language);
  // The pass drew every visible slider's strip: that is the position each one shows now, and a
  // notice for the same position has nothing to redraw.
  for (CBitSlider* slider : {&speedSlider_, &brightnessSlider_, &reportRateSlider_}) {
    // Sliders with no slot, or that are hidden in a folded section, keep their earlier record.
    const int slot = SliderSlot(slider->ControlId());
    if (slot >= 0 && slider->IsVisible()) lastDrawnSliderPos_[slot] = slider->GetPos();
  }
}

void MainView::PaintFixedParts(Canvas& canvas, Language language, KeyboardPresence presence) {
  canvas.DrawSkinImage("button-help-normal.png", 936, 5);
  canvas.DrawSkinImage("button-min-normal.png", 957, 5);
  canvas.DrawSkinImage("button-close-normal.png", 978, 5);
  canvas.DrawSkinImage("logo.png", 19, 35);
  canvas.DrawSkinImage("kb_BK.png", 307, 211);
  PaintKeyboardOverlay(canvas);
  canvas.DrawSkinImage("button-cancel-normal.png", 800, 605);
  canvas.DrawSkinImage("button-cancel-normal.png", 862, 605);
  canvas.DrawSkinImage("button-save-normal.png", 924, 605);
  canvas.DrawSkinImage("Config.png", 17, 603);
  PaintConnection(canvas, language, presence);
  // Button labels are drawn over the button images placed above, so the images must come first.
  canvas.DrawSkinText(Pick(language, u"Profile", u"配置"), 45, 610, kMarkTextColour, 16);
  canvas.DrawSkinText(Pick(language, u"Default", u"恢复"), 810, 612, kLabelTextColour, 16);
  canvas.DrawSkinText(Pick(language, u"Cancel", u"取消"), 872, 612, kLabelTextColour, 16);
  // The Save label's x differs by language.
  if (language == Language::Chinese) {
    canvas.DrawSkinText(u"保存", 934, 612, kAccentTextColour, 16);
  } else {
    canvas.DrawSkinText(u"Save", 938, 612, kAccentTextColour, 16);
  }
}

void MainView::PaintConnection(Canvas& canvas, Language language, KeyboardPresence presence) {
  // A hung keyboard is as good as none to the user: the lamp is off.
  canvas.DrawSkinImage(presence == KeyboardPresence::Answering ? "link-on.png" : "link-off.png",
                       kConnectionLamp.x, kConnectionLamp.y);
  canvas.DrawSkinText(ConnectionText(language, presence), kConnectionText.x, kConnectionText.y,
                      kStatusTextColour, kConnectionTextSize);
}

LightingSectionView MainView::LightingView(Language language) const {
  // Built afresh on each call, so every paint sees the current folds and hover state.
  return {language, state_.lightingCollapsed, state_.effectListOpen, state_.colorEditView,
          state_.effectRowHover};
}

PerformanceView MainView::PerformanceViewState(Language language) const {
  return {language,
          state_.gameModeCollapsed,
          state_.responseTimeCollapsed,
          state_.reportRateCollapsed,
          state_.layout.lightingHeight,
          state_.layout.reportRateTop,
          state_.responseRowHover};
}

void MainView::PaintKeyboardOverlay(Canvas& canvas) {
  // The key-assignment view is shown whenever the colour-edit view is off.
  if (!state_.colorEditView) {
    PaintKeyAssignmentView(canvas, state_);
  } else {
    // Draws nothing unless a DIY effect is the current one.
    PaintColorView(canvas, block_, state_.hoveredKey);
  }
}

void MainView::PaintDropDown(Canvas& canvas, Language language) {
  // At most one drop-down is drawn; the effect list takes precedence if both flags are set.
  if (state_.effectListOpen) {
    PaintEffectList(canvas, LightingView(language), Sliders());
  } else if (state_.responseListOpen) {
    performance_.PaintResponseList(canvas, PerformanceViewState(language), speedSlider_,
                                   brightnessSlider_);
  }
}

void MainView::PaintMacroStrip(Canvas& canvas, Language language) {
  const int lightingHeight = state_.layout.lightingHeight;
  // The strip follows lightingHeight, matching the macro-management region placed at
  // lightingHeight + 120 by the region table.
  canvas.DrawSkinImage("MacroManagementBK.png", 19, lightingHeight + 110);
  canvas.DrawSkinImage("MacroButton3.png", 19, lightingHeight + 120);
  canvas.DrawSkinText(Pick(language, u"Macro Management", u"宏管理器"), 21, lightingHeight + 122,
                      kLabelTextColour, 15);
}

void MainView::PaintHelpPanel(Canvas& canvas, Language language) {
  canvas.DrawSkinImage("HelpWindow.png", 830, 22);
  // The three rows sit 25 pixels apart (y 25, 50, 75), the same spacing as kHelpPanelRowHeight.
  canvas.DrawSkinText(kHomePage, 850, 25, kHelpTextColour, 15);
  canvas.DrawSkinText(Pick(language, u"Update Firmware", u"驱动更新"), 850, 50, kHelpTextColour,
                      15);
  canvas.DrawSkinText(u"Ver: 1.0", 850, 75, kHelpTextColour, 15);
}

CBitSlider* MainView::SliderById(int controlId) {
  // Uses the same control ids as SliderSlot, so any slider found here also has a slot.
  switch (controlId) {
    case kSpeedSliderId:
      return &speedSlider_;
    case kBrightnessSliderId:
      return &brightnessSlider_;
    case kReportRateSliderId:
      return &reportRateSlider_;
    default:
      return nullptr;
  }
}

CBitSlider* MainView::SliderAt(int x, int y) {
  // Tests speed, then brightness, then report rate, and returns the first slider holding the
  // point; nullptr when none does.
  for (CBitSlider* slider : {&speedSlider_, &brightnessSlider_, &reportRateSlider_}) {
    if (slider->Contains(x, y)) return slider;
  }
  return nullptr;
}

bool MainView::TakeSliderNotice(int controlId) {
  CBitSlider* slider = SliderById(controlId);
  const int slot = SliderSlot(controlId);
  // Unknown ids, and notices from a slider that is not visible, are ignored.
  if (!slider || slot < 0 || !slider->IsVisible()) return false;
  const int pos = slider->GetPos();
  // A position the last paint already showed changes nothing, so the block is not written and
  // false tells the caller there is nothing to redraw.
  if (pos == lastDrawnSliderPos_[slot]) return false;
  lastDrawnSliderPos_[slot] = pos;
  // Only a changed position reaches the block; it is recorded first, so a repeat notice for it is
  // skipped.
  StoreSliderPosition(*slider, block_);
  return true;
}

void MainView::SetSlidersFromBlock() {
  // Every strip drawing copies its slider's position into the block, so a repaint between two
  // of these would overwrite the fields not yet set with stale positions: set all, then repaint.
  brightnessSlider_.SetPos(block_.brightness, false);
  speedSlider_.SetPos(block_.speed, false);
  reportRateSlider_.SetPos(block_.reportRate, false);
}

}  // namespace tarsel
