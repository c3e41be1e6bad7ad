/*
 * Paints the game mode, response time and report rate sections stacked under the lighting section,
 * plus the open response-time list, and turns clicks in them into edits of the DeviceStateBlock.
 * Game mode and response time are placed from lightingHeight, while report rate uses the
 * reportRateTop the caller gives. A folded section draws only its closed image and label. The list
 * helpers share ResponseListTop and kResponseRowHeight, so the row a click finds is the row that
 * was drawn. Row i stands for response time i + 1, shown as 2 * (i + 1) ms.
 */
#include "lighting/performance_sections.h"

#include <string_view>

#include "platform/geometry.h"
#include "skin/skin_palette.h"
#include "skin/slider_strip.h"

namespace tarsel {

namespace {

constexpr int kLabelHeight = 15;

// Widens each byte to one char16_t, which holds for the ASCII digits and units built here.
std::u16string Ascii(const std::string& s) {
  return std::u16string(s.begin(), s.end());
}

void PaintGameMode(Canvas& canvas, const DeviceStateBlock& block, const PerformanceView& v) {
  // The top follows the lighting section: a folded lighting section (30) puts it at 195, an
  // unfolded one (225) at 390.
  const Point g{19, v.lightingHeight + 165};
  const Language language = v.language;
  if (v.gameModeCollapsed) {
    canvas.DrawSkinImage("gamemode_Close.png", g.x, g.y);
    if (language == Language::Chinese) {
      canvas.DrawSkinText(u"游戏模式", g.x, g.y, kLabelTextColour, kLabelHeight);
    } else {
      canvas.DrawSkinText(u"Game Mode", g.x, g.y, kLabelTextColour, kLabelHeight);
      canvas.DrawSkinText(u"Win Lock", g.x + 130, g.y, kLabelTextColour, kLabelHeight);
    }
    return;
  }
  canvas.DrawSkinImage("gamemode_open.png", g.x, g.y);
  canvas.DrawSkinText(Pick(language, u"Game Mode", u"游戏模式"), g.x, g.y, kLabelTextColour,
                      kLabelHeight);
  canvas.DrawSkinText(Pick(language, u"Win Lock", u"Win Lock模式"), g.x + 130, g.y,
                      kLabelTextColour, kLabelHeight);
  // Draws one ON/OFF pair: the side matching the state gets Enable.png and the other side gets
  // Disable.png.
  const auto radios = [&](bool on, int onX, int offX) {
    canvas.DrawSkinImage(on ? "Enable.png" : "Disable.png", onX, g.y + 33);
    canvas.DrawSkinImage(on ? "Disable.png" : "Enable.png", offX, g.y + 33);
    canvas.DrawSkinText(Pick(language, u"ON", u"开启"), onX + 17, g.y + 31, kLabelTextColour,
                        kLabelHeight);
    canvas.DrawSkinText(Pick(language, u"OFF", u"关闭"), offX + 17, g.y + 31, kLabelTextColour,
                        kLabelHeight);
  };
  // With gameMode 0, the OFF side of the left pair shows Enable.png.
  radios(block.gameMode != 0, g.x + 15, 88);
  radios(block.winLock != 0, g.x + 145, 218);
}

void PaintResponseTime(Canvas& canvas, const DeviceStateBlock& block, const PerformanceView& v) {
  const Point r{19, v.lightingHeight + 220};
  const std::u16string_view label = Pick(v.language, u"Response Time", u"按键响应时间");
  if (v.responseTimeCollapsed) {
    canvas.DrawSkinImage("responsetime_close.png", r.x, r.y);
    canvas.DrawSkinText(label, r.x, r.y, kLabelTextColour, kLabelHeight);
    return;
  }
  canvas.DrawSkinImage("responsetime_open.png", r.x, r.y);
  canvas.DrawSkinText(label, r.x, r.y, kLabelTextColour, kLabelHeight);
  canvas.DrawSkinImage("Light_Item.png", r.x + 9, r.y + 28);
  // Shown as read, even when the keyboard reported a value outside 1..10.
  const std::u16string value = Ascii(std::to_string(2 * int{block.responseTime}) + " ms");
  canvas.DrawSkinText(value, r.x + 81, r.y + 28, kLabelTextColour, kLabelHeight);
}

}  // namespace

// Turning game mode on when it is already on leaves winLock alone, so a lock the user cleared
// stays cleared. WinLockOn is ignored unless gameMode is exactly 1.
void ApplyGameModeClick(DeviceStateBlock& block, GameModeClick click) {
  switch (click) {
    case GameModeClick::GameModeOn:
      if (block.gameMode == 0) {
        block.gameMode = 1;
        block.winLock = 1;
      }
      break;
    case GameModeClick::GameModeOff:
      block.gameMode = 0;
      block.winLock = 0;
      break;
    case GameModeClick::WinLockOn:
      if (block.gameMode == 1) block.winLock = 1;
      break;
    case GameModeClick::WinLockOff:
      block.winLock = 0;
      break;
  }
}

// With lightingHeight 225 the list top is 272. A click at y = 300 falls in row (300 - 272) / 20 =
// 1.
std::optional<int> ResponseListRowAt(int lightingHeight, int x, int y) {
  const int top = ResponseListTop(lightingHeight);
  const Rect list{kResponseListLeft, top, kResponseListLeft + kResponseListWidth,
                  top + kResponseListRows * kResponseRowHeight - 1};
  if (!list.Contains(x, y)) return std::nullopt;
  return (y - top) / kResponseRowHeight;
}

std::optional<uint8_t> ClickResponseList(DeviceStateBlock& block, int lightingHeight, int x,
                                         int y) {
  const std::optional<int> row = ResponseListRowAt(lightingHeight, x, y);
  if (!row) return std::nullopt;
  // Rows 0..9 become response times 1..10. Row 3 stores 4, which is labelled "8ms".
  block.responseTime = static_cast<uint8_t>(*row + 1);
  return block.responseTime;
}

std::u16string ResponseRowLabel(int row) {
  return Ascii(std::to_string(2 * (row + 1)) + "ms");
}

void PerformanceSections::Paint(Canvas& canvas, DeviceStateBlock& block,
                                const PerformanceView& view) {
  PaintGameMode(canvas, block, view);
  PaintResponseTime(canvas, block, view);

  const Point p{19, view.reportRateTop};
  const std::u16string_view label = Pick(view.language, u"USB Report Rate", u"USB报告率");
  if (view.reportRateCollapsed) {
    canvas.DrawSkinImage("reportrate_Close.png", p.x, p.y);
    canvas.DrawSkinText(label, p.x, p.y, kLabelTextColour, kLabelHeight);
    reportRate_.SetVisible(false);
    return;
  }
  canvas.DrawSkinImage("reportrate_Open.png", p.x, p.y);
  canvas.DrawSkinText(label, p.x, p.y, kLabelTextColour, kLabelHeight);
  // The slider is placed again only when its section moved. placedTop_ starts at 0, so the first
  // unfolded paint places it.
  if (p.y != placedTop_) {
    reportRate_.Place(28, p.y + 23);
    placedTop_ = p.y;
  }
  // Shown before its strip is drawn: a slider hidden by an earlier fold would otherwise neither
  // draw nor hand its position over on the first pass after unfolding.
  reportRate_.SetVisible(true);
  // The block takes the slider's position on every unfolded paint, before the strip is drawn.
  StoreSliderPosition(reportRate_, block);
  DrawSliderStrip(canvas, reportRate_);
}

void PerformanceSections::PaintResponseList(Canvas& canvas, const PerformanceView& view,
                                            CBitSlider& speed, CBitSlider& brightness) const {
  // The lighting sliders lie under the list. Hiding them keeps them from drawing or taking input
  // through it, and nothing here shows them again.
  speed.SetVisible(false);
  brightness.SetVisible(false);
  const int top = ResponseListTop(view.lightingHeight);
  for (int i = 0; i < kResponseListRows; ++i) {
    const int y = top + kResponseRowHeight * i;
    // A hover of 255 matches no row, so every row gets the plain fill.
    const Rgb fill = i == view.responseRowHover ? kListRowHoverColour : kListRowColour;
    canvas.FillSolid(kResponseListLeft, y, kResponseListWidth, kResponseRowHeight, fill);
    canvas.DrawSkinText(ResponseRowLabel(i), 97, y, kAccentTextColour, 18);
  }
}

}  // namespace tarsel
