// Click dispatch over the region table and the keyboard picture, and hover.
#include "lighting/color_view.h"
#include "lighting/effects.h"
#include "mainwindow/keyboard_view.h"
#include "mainwindow/main_hit_test.h"
#include "mainwindow/main_window.h"

namespace tarsel {

namespace {

uint8_t KeyOrNone(int k) {
  return k < 0 ? kNoKey : static_cast<uint8_t>(k);
}

}  // namespace

int CVelkanDlg::HitTest(int x, int y) const {
  return MainHitTest(state_, config_.block.effect, x, y);
}

void CVelkanDlg::OnClick(int x, int y) {
  MainWindowState& s = state_;
  DeviceStateBlock& block = config_.block;
  // An open pop-up takes the click, whatever it hits, and the click ends there.
  if (s.effectListOpen) {
    if (const auto code = ClickEffectList(block, x, y)) {
      s.colorEditView = IsPerKeyEffect(*code);
      speedSlider_.SetVisible(true);
    }
    s.effectListOpen = false;
    s.effectRowHover = kNoRow;
    return;
  }
  if (s.responseListOpen) {
    ClickResponseList(block, s.layout.lightingHeight, x, y);
    s.responseListOpen = false;
    s.responseRowHover = kNoRow;
    return;
  }
  if (s.helpPanelOpen) {
    ClickHelpPanel(x, y);
    return;
  }
  ActOnRegion(HitTest(x, y));
  ClickKey(x, y);
}

void CVelkanDlg::ActOnRegion(int region) {
  MainWindowState& s = state_;
  DeviceStateBlock& block = config_.block;
  switch (region) {
    case kRegionHelp:
      s.helpPanelOpen = !s.helpPanelOpen;
      break;
    case kRegionMinimise:
      HideWindow();
      break;
    case kRegionClose:
      CloseFromButton();
      break;
    case kRegionEffectSelector:
      if (!s.lightingCollapsed) {
        s.effectListOpen = true;
        // The list covers both sliders.
        speedSlider_.SetVisible(false);
        brightnessSlider_.SetVisible(false);
      }
      break;
    case kRegionDirection1:
    case kRegionDirection2:
    case kRegionDirection3:
    case kRegionDirection4:
      block.direction = DirectionForButton(block.effect, region - kRegionDirection1);
      break;
    case kRegionMacroManagement:
      MacroManagerFlow();
      break;
    case kRegionGameModeOn:
      ApplyGameModeClick(block, GameModeClick::GameModeOn);
      break;
    case kRegionGameModeOff:
      ApplyGameModeClick(block, GameModeClick::GameModeOff);
      break;
    case kRegionWinLockOn:
      ApplyGameModeClick(block, GameModeClick::WinLockOn);
      break;
    case kRegionWinLockOff:
      ApplyGameModeClick(block, GameModeClick::WinLockOff);
      break;
    case kRegionResponseTime:
      s.responseListOpen = true;
      break;
    case kRegionProfile:
      ProfileFlow();
      break;
    case kRegionDefault:
      FactorySettingFlow();
      break;
    case kRegionCancel:
      CancelFlow();
      break;
    case kRegionSave:
      SaveFlow();
      break;
    case kRegionLightingHeader:
      s.lightingCollapsed = !s.lightingCollapsed;
      break;
    case kRegionGameModeHeader:
      s.gameModeCollapsed = !s.gameModeCollapsed;
      break;
    case kRegionResponseTimeHeader:
      s.responseTimeCollapsed = !s.responseTimeCollapsed;
      break;
    case kRegionReportRateHeader:
      s.reportRateCollapsed = !s.reportRateCollapsed;
      break;
    case kRegionKeymapView:
      s.colorEditView = false;
      break;
    case kRegionDiyView:
      s.colorEditView = true;
      break;
    default:
      if (region >= kRegionSwatchFirst && region < kRegionSwatchFirst + 8) {
        ClickSwatch(region - kRegionSwatchFirst + 1);
      }
      break;
  }
  s.Relayout();
}

void CVelkanDlg::ClickSwatch(int swatch) {
  MainWindowState& s = state_;
  DeviceStateBlock& block = config_.block;
  if (s.lightingCollapsed) return;
  switch (ClassifySwatchClick(block.effect, block.colorChoice, swatch)) {
    case SwatchClick::Nothing:
      return;
    case SwatchClick::EditColour:
      if (const auto colour = busyDialogs_.ChooseColour(host_, Rgb{})) {
        block.palette[static_cast<std::size_t>(swatch - 1)] = {colour->r, colour->g, colour->b};
      }
      break;
    case SwatchClick::Select:
      break;
  }
  block.colorChoice = static_cast<uint8_t>(swatch);
}

void CVelkanDlg::ClickKey(int x, int y) {
  MainWindowState& s = state_;
  s.hoveredKey = KeyOrNone(KeyHitTest(x, y, s.colorEditView));
  if (s.hoveredKey == kNoKey) return;
  if (s.colorEditView) {
    ColourKey(s.hoveredKey);
  } else {
    AssignKey(s.hoveredKey);
  }
}

void CVelkanDlg::ColourKey(uint8_t k) {
  DeviceStateBlock& block = config_.block;
  const std::optional<std::size_t> layout = ColorLayoutOf(block.effect);
  if (!layout) return;
  const std::optional<Rgb> colour = busyDialogs_.ChooseColour(host_, Rgb{});
  if (!colour) return;
  // Kept in memory until Save.
  SetKeyColor(block, *layout, k, *colour);
}

bool CVelkanDlg::OnHover(int x, int y) {
  MainWindowState& s = state_;
  bool repaint = false;
  const int region = HitTest(x, y);
  if (s.effectListOpen) {
    const auto row = EffectListRowAt(x, y);
    s.effectRowHover = row ? static_cast<uint8_t>(*row) : kNoRow;
  } else if (s.responseListOpen) {
    const auto row = ResponseListRowAt(s.layout.lightingHeight, x, y);
    s.responseRowHover = row ? static_cast<uint8_t>(*row) : kNoRow;
  } else if (region != kRegionNone) {
    s.lastRegion = region;
  } else if (s.lastRegion != kRegionNone) {
    s.lastRegion = kRegionNone;
    repaint = true;
  }

  const uint8_t key = KeyOrNone(KeyHitTest(x, y, s.colorEditView));
  s.hoveredKey = key;
  if (key != lastMoveKey_) {
    repaint = true;
  } else if (key == kNoKey && (region != kRegionNone || s.effectRowHover != kNoRow ||
                               s.responseRowHover != kNoRow)) {
    repaint = true;
  }
  lastMoveKey_ = key;
  return repaint;
}

bool CVelkanDlg::IsDragArea(int x, int y) const {
  const MainWindowState& s = state_;
  return !s.effectListOpen && !s.responseListOpen && HitTest(x, y) == kRegionNone &&
         KeyHitTest(x, y, s.colorEditView) < 0;
}

}  // namespace tarsel
