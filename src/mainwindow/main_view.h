// The main window's picture: the paint pass over its fixed parts, the lighting and performance
// sections, the keyboard picture, the pop-ups and the connection line, and the three sliders
// drawn in it. The window decides what happens; the view draws what the state, the block and the
// sliders hold.
#pragma once

#include <array>

#include "config/device_state_block.h"
#include "config/language.h"
#include "lighting/lighting_section.h"
#include "lighting/performance_sections.h"
#include "mainwindow/keyboard_presence.h"
#include "mainwindow/main_window_state.h"
#include "platform/canvas.h"
#include "platform/message_sink.h"
#include "skin/bit_slider.h"

namespace tarsel {

class MainView {
 public:
  // The sliders send their notices to sliderNotices. state and block must outlive the view.
  MainView(MainWindowState& state, DeviceStateBlock& block, MessageSink& sliderNotices);
  MainView(const MainView&) = delete;
  MainView& operator=(const MainView&) = delete;

  // Sliders at their start places, sized to their track pictures.
  void PlaceSliders();
  // Slider ranges, start positions and control ids.
  void InitSliders();
  // The whole window, with the keyboard as presence says.
  void Paint(Canvas& canvas, Language language, KeyboardPresence presence);

  CBitSlider& speedSlider() { return speedSlider_; }
  CBitSlider& brightnessSlider() { return brightnessSlider_; }
  CBitSlider& reportRateSlider() { return reportRateSlider_; }
  CBitSlider* SliderAt(int x, int y);
  // A slider moved: its position goes into the block. True when its strip shows another
  // position than it last drew, so the window has to repaint.
  bool TakeSliderNotice(int controlId);
  // Call after the block was replaced and before the next paint pass: the pass copies the
  // sliders' positions into the block.
  void SetSlidersFromBlock();

 private:
  CBitSlider* SliderById(int controlId);
  void PaintFixedParts(Canvas& canvas, Language language, KeyboardPresence presence);
  void PaintKeyboardOverlay(Canvas& canvas);
  void PaintConnection(Canvas& canvas, Language language, KeyboardPresence presence);
  void PaintMacroStrip(Canvas& canvas, Language language);
  void PaintDropDown(Canvas& canvas, Language language);
  void PaintHelpPanel(Canvas& canvas, Language language);
  LightingSectionView LightingView(Language language) const;
  PerformanceView PerformanceViewState(Language language) const;
  LightingSliders Sliders() { return {speedSlider_, brightnessSlider_}; }

  MainWindowState& state_;
  DeviceStateBlock& block_;
  CBitSlider speedSlider_;
  CBitSlider brightnessSlider_;
  CBitSlider reportRateSlider_;
  // What each slider's strip last showed (speed, brightness, report rate), by notice or pass.
  std::array<int, 3> lastDrawnSliderPos_{};
  PerformanceSections performance_{reportRateSlider_};
};

}  // namespace tarsel
