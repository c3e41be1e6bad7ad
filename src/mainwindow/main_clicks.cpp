// Click dispatch over the region table and the keyboard picture, and hover.
#include <optional>

#include "config/lighting_effects.h"
#include "lighting/color_view.h"
#include "mainwindow/keyboard_view.h"
#include "mainwindow/main_hit_test.h"
#include "mainwindow/main_window.h"

namespace tarsel {

namespace {

// Negative hit-test results become kNoKey, the value that hover and clicks compare with.
uint8_t KeyOrNone(int k) {
  return k < 0 ? kNoKey : static_cast<uint8_t>(k);
}

// The fold a section header's region opens and closes, or null.
bool* FoldOf(MainWindowState& state, int region) {
  // Only the four section headers own a fold, and the caller flips it.
  switch (region) {
    case kRegionLightingHeader:
      return &state.lightingCollapsed;
    case kRegionGameModeHeader:
      return &state.gameModeCollapsed;
    case kRegionResponseTimeHeader:
      return &state.responseTimeCollapsed;
    case kRegionReportRateHeader:
      return &state.reportRateCollapsed;
    default:
      return nullptr;
  }
}

std::optional<GameModeClick> GameModeClickOf(int region) {
  switch (region) {
    case kRegionGameModeOn:
      return GameModeClick::GameModeOn;
    case kRegionGameModeOff:
      return GameModeClick::GameModeOff;
    case kRegionWinLockOn:
      return GameModeClick::WinLockOn;
    case kRegionWinLockOff:
      return GameModeClick::WinLockOff;
    default:
      return std::nullopt;
  }
}

}  // namespace

int CVelkanDlg::HitTest(int x, int y) const {
  return MainHitTest(state_, config_.block.effect, x, y);
}

void CVelkanDlg::OnClick(int x, int y) {
  MainWindowState& state = state_;
  DeviceStateBlock& block = config_.block;
  // An open pop-up takes the click, whatever it hits, and the click ends there.
  if (state.effectListOpen) {
    // A click outside every row still closes the list. A picked effect sets the view from whether
    // it is per-key and shows the speed slider again.
    if (const auto code = ClickEffectList(block, x, y)) {
      state.colorEditView = IsPerKeyEffect(*code);
      view_.speedSlider().SetVisible(true);
    }
    state.effectListOpen = false;
    state.effectRowHover = kNoRow;
    return;
  }
  if (state.responseListOpen) {
    ClickResponseList(block, state.layout.lightingHeight, x, y);
    state.responseListOpen = false;
    state.responseRowHover = kNoRow;
    return;
  }
  if (state.helpPanelOpen) {
    ClickHelpPanel(x, y);
    return;
  }
  // A click acts on the region and then on the key under it. ActOnRegion lays the window out again
  // before ClickKey runs.
  ActOnRegion(HitTest(x, y));
  ClickKey(x, y);
}

void CVelkanDlg::ActOnRegion(int region) {
  // Precedence: folds first, then game-mode buttons, then the flows, then the remaining controls.
  if (bool* const fold = FoldOf(state_, region)) {
    *fold = !*fold;
  } else if (const std::optional<GameModeClick> click = GameModeClickOf(region)) {
    ApplyGameModeClick(config_.block, *click);
  } else if (!StartFlow(region)) {
    ActOnControl(region);
  }
  // Runs after every region click, kRegionNone included.
  state_.Relayout();
}

bool CVelkanDlg::StartFlow(int region) {
  switch (region) {
    case kRegionMacroManagement:
      flows_.ManageMacros();
      return true;
    case kRegionProfile:
      flows_.ManageProfiles();
      return true;
    case kRegionDefault:
      flows_.RestoreFactorySettings();
      return true;
    case kRegionCancel:
      flows_.Cancel();
      return true;
    case kRegionSave:
      flows_.Save();
      return true;
    default:
      return false;
  }
}

void CVelkanDlg::ActOnControl(int region) {
  MainWindowState& state = state_;
  DeviceStateBlock& block = config_.block;
  switch (region) {
    case kRegionHelp:
      state.helpPanelOpen = !state.helpPanelOpen;
      break;
    case kRegionMinimise:
      HideWindow();
      break;
    case kRegionClose:
      CloseFromButton();
      break;
    case kRegionEffectSelector:
      // The selector does nothing while the lighting section is folded.
      if (!state.lightingCollapsed) {
        state.effectListOpen = true;
        // The list covers both sliders.
        view_.speedSlider().SetVisible(false);
        view_.brightnessSlider().SetVisible(false);
      }
      break;
    case kRegionDirection1:
    case kRegionDirection2:
    case kRegionDirection3:
    case kRegionDirection4:
      // The four direction buttons give offsets 0 to 3 for the current effect.
      block.direction = DirectionForButton(block.effect, region - kRegionDirection1);
      break;
    case kRegionResponseTime:
      state.responseListOpen = true;
      break;
    case kRegionKeymapView:
      state.colorEditView = false;
      break;
    case kRegionDiyView:
      state.colorEditView = true;
      break;
    default:
      // The eight swatch regions map to swatches 1 to 8, so kRegionSwatchFirst + 2 is swatch 3.
      if (region >= kRegionSwatchFirst && region < kRegionSwatchFirst + 8) {
        ClickSwatch(region - kRegionSwatchFirst + 1);
      }
      break;
  }
}

void CVelkanDlg::ClickHelpPanel(int x, int y) {
  // Any click closes the panel, and only a click inside it acts on a row. Row 0 opens the home
  // page, row 1 starts the updater, and other rows do nothing.
  state_.helpPanelOpen = false;
  if (!kHelpPanelArea.Contains(x, y)) return;
  const int row = (y - kHelpPanelArea.top) / kHelpPanelRowHeight;
  if (row == 0) OpenHomePage();
  if (row == 1) LaunchUpdater();
}

void CVelkanDlg::ClickSwatch(int swatch) {
  MainWindowState& state = state_;
  DeviceStateBlock& block = config_.block;
  // Swatch clicks are ignored while the lighting section is folded.
  if (state.lightingCollapsed) return;
  switch (ClassifySwatchClick(block.effect, block.colorChoice, swatch)) {
    case SwatchClick::Nothing:
      return;
    case SwatchClick::EditColour:
      if (const auto colour = busyDialogs_.ChooseColour(host_, Rgb{})) {
        // Swatch n writes palette entry n - 1.
        block.palette[static_cast<std::size_t>(swatch - 1)] = {colour->r, colour->g, colour->b};
      }
      break;
    case SwatchClick::Select:
      break;
  }
  // Reached for Select and for EditColour, even when the colour dialog was cancelled. Nothing
  // returns before it.
  block.colorChoice = static_cast<uint8_t>(swatch);
}

void CVelkanDlg::ClickKey(int x, int y) {
  MainWindowState& state = state_;
  // A click also moves the hover highlight to the clicked key.
  state.hoveredKey = KeyOrNone(KeyHitTest(x, y, state.colorEditView));
  if (state.hoveredKey == kNoKey) return;
  if (state.colorEditView) {
    ColourKey(state.hoveredKey);
  } else {
    flows_.AssignKey(state.hoveredKey);
  }
}

void CVelkanDlg::ColourKey(uint8_t k) {
  DeviceStateBlock& block = config_.block;
  // Effects without a colour layout ignore key clicks.
  const std::optional<std::size_t> layout = ColorLayoutOf(block.effect);
  if (!layout) return;
  const std::optional<Rgb> colour = busyDialogs_.ChooseColour(host_, Rgb{});
  if (!colour) return;
  // Kept in memory until Save.
  SetKeyColor(block, *layout, k, *colour);
}

// Returns true when the hover state changed in a way the paint shows.
bool CVelkanDlg::OnHover(int x, int y) {
  MainWindowState& state = state_;
  bool repaint = false;
  const int region = HitTest(x, y);
  if (state.effectListOpen) {
    const auto row = EffectListRowAt(x, y);
    state.effectRowHover = row ? static_cast<uint8_t>(*row) : kNoRow;
  } else if (state.responseListOpen) {
    const auto row = ResponseListRowAt(state.layout.lightingHeight, x, y);
    state.responseRowHover = row ? static_cast<uint8_t>(*row) : kNoRow;
  } else if (region != kRegionNone) {
    // Moving between regions records the region without a repaint, and leaving all regions
    // repaints once.
    state.lastRegion = region;
  } else if (state.lastRegion != kRegionNone) {
    state.lastRegion = kRegionNone;
    repaint = true;
  }

  const uint8_t key = KeyOrNone(KeyHitTest(x, y, state.colorEditView));
  state.hoveredKey = key;
  // A new key under the pointer repaints. With no key under it, repaints go on while a region or
  // list row is hovered.
  if (key != lastMoveKey_) {
    repaint = true;
  } else if (key == kNoKey && (region != kRegionNone || state.effectRowHover != kNoRow ||
                               state.responseRowHover != kNoRow)) {
    repaint = true;
  }
  // Kept across moves so that the next call can compare.
  lastMoveKey_ = key;
  return repaint;
}

// The window can be dragged only from the background: no list open, and no region or key under the
// point.
bool CVelkanDlg::IsDragArea(int x, int y) const {
  const MainWindowState& state = state_;
  return !state.effectListOpen && !state.responseListOpen && HitTest(x, y) == kRegionNone &&
         KeyHitTest(x, y, state.colorEditView) < 0;
}

}  // namespace tarsel
