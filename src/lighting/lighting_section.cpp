/*
 * Paints the lighting section and handles clicks on its effect list. Unless collapsed,
 * PaintLightingSection draws the effect box and the speed and brightness sliders. It then draws
 * colour swatches with direction arrows, or for per-key effects the view switch. Painting also
 * changes the block: it stores the slider positions and normalises the colour choice.
 * PaintEffectList draws the open list, and EffectListRowAt and ClickEffectList turn a press in it
 * into a row and that row's effect.
 */
#include "lighting/lighting_section.h"

#include <string_view>

#include "config/lighting_effects.h"
#include "lighting/color_view.h"
#include "skin/skin_palette.h"
#include "skin/slider_strip.h"

namespace tarsel {

namespace {

// Swatch k sits at x = 28 + 25k, 20 pixels square with a 5-pixel gap, so swatch 2 starts at x 78.
constexpr int kSwatchTop = 223;
constexpr int kSwatchLeft = 28;
constexpr int kSwatchPitch = 25;
constexpr int kSwatchSize = 20;
constexpr int kDirectionTop = 197;

// Writes block.colorChoice, which is why the block is not const.
void PaintSwatches(Canvas& canvas, DeviceStateBlock& block) {
  const uint8_t effect = block.effect;
  // The picture at x 203 is drawn for every effect that is not single-colour only.
  if (!IsSingleColourOnly(effect)) canvas.DrawSkinImage("8.png", 203, kSwatchTop);
  // Normalised before the frame is placed, so the frame always uses the corrected choice.
  block.colorChoice = NormalisedColorChoice(effect, block.colorChoice);
  for (int k = 0; k < static_cast<int>(kPaletteEntries); ++k) {
    const RgbColor& p = block.palette[static_cast<std::size_t>(k)];
    // Multicolour-only effects paint every swatch in the unavailable colour, but the chosen one is
    // still framed below.
    const Rgb colour = IsMulticolourOnly(effect) ? kUnavailableSwatchColour : Rgb{p[0], p[1], p[2]};
    canvas.FillSolid(kSwatchLeft + kSwatchPitch * k, kSwatchTop, kSwatchSize, kSwatchSize, colour);
  }
  // The choice counts from 1: a 23-pixel frame 2 pixels left of and above its swatch. Choice 3
  // puts it at x = 26 + 50 = 76, round swatch 2 at x 78.
  canvas.DrawFrameRect(26 + kSwatchPitch * (block.colorChoice - 1), 221, 23, 23);
}

void PaintDirections(Canvas& canvas, const DeviceStateBlock& block, Language language) {
  const uint8_t effect = block.effect;
  const uint8_t d = block.direction;
  const auto label = [&] {
    canvas.DrawSkinText(Pick(language, u"Direction", u"方向"), 29, 177, kLabelTextColour, 15);
  };
  // All four arrows are drawn disabled first, then direction 1 to 4 draws one enabled arrow on
  // top. Direction 1 is left at 179, 2 right at 129, 3 top at 29 and 4 bottom at 79. Any other
  // value leaves all four disabled.
  if (effect == kEffectWave) {
    label();
    canvas.DrawSkinImage("Direction-T-Disable.png", 29, kDirectionTop);
    canvas.DrawSkinImage("Direction-B-Disable.png", 79, kDirectionTop);
    canvas.DrawSkinImage("Direction-R-Disable.png", 129, kDirectionTop);
    canvas.DrawSkinImage("Direction-L-Disable.png", 179, kDirectionTop);
    switch (d) {
      case 1:
        canvas.DrawSkinImage("Direction-L-Enable.png", 179, kDirectionTop);
        break;
      case 2:
        canvas.DrawSkinImage("Direction-R-Enable.png", 129, kDirectionTop);
        break;
      case 3:
        canvas.DrawSkinImage("Direction-T-Enable.png", 29, kDirectionTop);
        break;
      case 4:
        canvas.DrawSkinImage("Direction-B-Enable.png", 79, kDirectionTop);
        break;
      default:
        break;
    }
  } else if (effect == kEffectRadar || effect == 15) {
    label();
    canvas.DrawSkinImage("Direction-R-Disable.png", 29, kDirectionTop);
    canvas.DrawSkinImage("Direction-L-Disable.png", 79, kDirectionTop);
    if (d == 2) {
      canvas.DrawSkinImage("Direction-R-Enable.png", 29, kDirectionTop);
    } else {
      canvas.DrawSkinImage("Direction-L-Enable.png", 79, kDirectionTop);
    }
  } else if (effect == 16) {
    label();
    canvas.DrawSkinImage("Direction-T-Disable.png", 29, kDirectionTop);
    canvas.DrawSkinImage("Direction-B-Disable.png", 79, kDirectionTop);
    if (d == 3) {
      canvas.DrawSkinImage("Direction-T-Enable.png", 29, kDirectionTop);
    } else {
      canvas.DrawSkinImage("Direction-B-Enable.png", 79, kDirectionTop);
    }
  }
}

}  // namespace

std::optional<int> EffectListRowAt(int x, int y) {
  // Whole rows by integer division: y = top + 2 * kEffectRowHeight + 1 gives row 2.
  if (!kEffectListArea.Contains(x, y)) return std::nullopt;
  return (y - kEffectListArea.top) / kEffectRowHeight;
}

std::optional<uint8_t> ClickEffectList(DeviceStateBlock& block, int x, int y) {
  const std::optional<int> row = EffectListRowAt(x, y);
  if (!row) return std::nullopt;
  // A press outside the list chooses nothing and returns nullopt; inside it, the row's effect goes
  // into the block and its code is returned.
  const uint8_t code = kEffects[static_cast<std::size_t>(*row)].code;
  ChooseEffect(block, code);
  return code;
}

void PaintLightingSection(Canvas& canvas, DeviceStateBlock& block, const LightingSectionView& view,
                          LightingSliders sliders) {
  const Language language = view.language;
  canvas.DrawSkinImage("itemBK.png", kLightingOrigin.x, kLightingOrigin.y);
  canvas.DrawSkinText(Pick(language, u"Light", u"灯光"), kLightingOrigin.x, kLightingOrigin.y,
                      kLabelTextColour, 15);
  // Collapsed shows only the header. Both sliders are hidden and their positions are not stored
  // this pass.
  if (view.collapsed) {
    sliders.speed.SetVisible(false);
    sliders.brightness.SetVisible(false);
    return;
  }
  canvas.DrawSkinImage("LEDEffect_open.png", 19, 130);
  canvas.DrawSkinText(Pick(language, u"Effect", u"效果"), 28, 137, kLabelTextColour, 15);
  canvas.DrawSkinImage("Light_Item.png", 28, 158);

  const uint8_t effect = block.effect;
  // The speed strip is drawn whenever the effect has a speed. The sliders and the Speed, Slow and
  // Fast labels show only while the effect list is closed.
  if (HasSpeed(effect)) {
    canvas.DrawSkinImage("freq.png", 19, 245);
    DrawSliderStrip(canvas, sliders.speed);
    if (!view.effectListOpen) {
      sliders.speed.SetVisible(true);
      canvas.DrawSkinText(Pick(language, u"Speed", u"速度"), 28, 290, kLabelTextColour, 13);
      sliders.brightness.SetVisible(true);
      canvas.DrawSkinText(Pick(language, u"Slow", u"慢"), 28, 317, kLabelTextColour, 13);
      canvas.DrawSkinText(Pick(language, u"Fast", u"快"), 230, 317, kLabelTextColour, 13);
    }
  } else {
    sliders.speed.SetVisible(false);
  }

  canvas.DrawSkinText(Pick(language, u"Brightness", u"亮度"), 28, 247, kLabelTextColour, 13);
  // While the list is open, the brightness slider is hidden and its strip is not drawn.
  if (view.effectListOpen) {
    sliders.brightness.SetVisible(false);
  } else {
    sliders.brightness.SetVisible(true);
    DrawSliderStrip(canvas, sliders.brightness);
  }
  // The visible sliders are what the user set: their positions go into the block here, once a
  // pass, after the section decided which of them show.
  StoreSliderPosition(sliders.speed, block);
  StoreSliderPosition(sliders.brightness, block);
  // After the strip, as "Slow" and "Fast" come after theirs: the labels' cells reach into the
  // track's bottom rows, which would otherwise cut off the tops of the letters.
  canvas.DrawSkinText(Pick(language, u"Dark", u"黑"), 28, 274, kLabelTextColour, 13);
  canvas.DrawSkinText(Pick(language, u"Bright", u"亮"), 230, 274, kLabelTextColour, 13);

  // Per-key effects get the view switch in place of swatches and direction arrows.
  if (!IsPerKeyEffect(effect)) PaintSwatches(canvas, block);
  if (IsPerKeyEffect(effect)) {
    PaintViewSwitch(canvas, view.colorEditView);
  } else {
    PaintDirections(canvas, block, language);
  }

  // Drawn last, over the Light_Item picture at the same place. Nothing is drawn when EffectName
  // has no name for the effect.
  if (const auto name = EffectName(effect, language))
    canvas.DrawSkinText(*name, 28, 158, kLabelTextColour, 14);
}

void PaintEffectList(Canvas& canvas, const LightingSectionView& view, LightingSliders sliders) {
  // The open list hides both sliders, whatever PaintLightingSection showed.
  sliders.speed.SetVisible(false);
  sliders.brightness.SetVisible(false);
  for (int i = 0; i < static_cast<int>(kEffectCount); ++i) {
    // Row i's top is the list top plus i rows, the same division EffectListRowAt undoes.
    const int top = kEffectListArea.top + kEffectRowHeight * i;
    // An effectRowHover outside 0 to kEffectCount - 1 leaves every row in the normal colour.
    const Rgb fill = i == view.effectRowHover ? kListRowHoverColour : kListRowColour;
    canvas.FillSolid(kEffectListArea.left, top, kEffectListArea.right - kEffectListArea.left,
                     kEffectRowHeight, fill);
    const Effect& e = kEffects[static_cast<std::size_t>(i)];
    canvas.DrawSkinText(Pick(view.language, e.english, e.chinese), kEffectListArea.left, top,
                        kAccentTextColour, 18);
  }
}

}  // namespace tarsel
