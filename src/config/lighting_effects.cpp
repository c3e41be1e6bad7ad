/*
 * Applies the lighting rules to the block: it looks up effect names in the list, sets an effect
 * together with a fitting colour choice, maps direction buttons and swatch clicks, and normalises
 * the colour choice for display.
 */
#include "config/lighting_effects.h"

namespace tarsel {

std::optional<std::u16string_view> EffectName(uint8_t code, Language language) {
  for (const Effect& e : kEffects) {
    if (e.code == code) return Pick(language, e.english, e.chinese);
  }
  return std::nullopt;
}

void ChooseEffect(DeviceStateBlock& block, uint8_t code) {
  block.effect = code;
  // Example: choosing Static while colorChoice is 8 sets it to 1; any other choice is kept.
  if (IsSingleColourOnly(code) && block.colorChoice == kMulticolour) block.colorChoice = 1;
  if (IsMulticolourOnly(code)) block.colorChoice = kMulticolour;
}

uint8_t DirectionForButton(uint8_t effect, int button) {
  // Radar (and 15) show right/left on the first two buttons; 16 shows up/down there. Every other
  // effect follows Wave's four pictures: up, down, right, left.
  static constexpr uint8_t kRadarLike[4] = {2, 1, 2, 1};
  static constexpr uint8_t kUpDown[4] = {3, 4, 3, 4};
  static constexpr uint8_t kFourWay[4] = {3, 4, 2, 1};
  // A button outside 0..3 gives 0, which lies outside the block's direction range of 1-4.
  if (button < 0 || button > 3) return 0;
  if (effect == kEffectRadar || effect == 15) return kRadarLike[button];
  if (effect == 16) return kUpDown[button];
  return kFourWay[button];
}

SwatchClick ClassifySwatchClick(uint8_t effect, uint8_t colorChoice, int swatch) {
  // Per-key effects take no swatch at all; under Wave (3), swatch 2 does nothing and swatch 8
  // selects.
  if (swatch < 1 || swatch > 8 || IsPerKeyEffect(effect)) return SwatchClick::Nothing;
  if (IsMulticolourOnly(effect) && swatch != kMulticolour) return SwatchClick::Nothing;
  // The multicolour swatch only ever selects and never opens the colour chooser, even when it is
  // already chosen.
  if (swatch == kMulticolour) {
    return IsSingleColourOnly(effect) ? SwatchClick::Nothing : SwatchClick::Select;
  }
  return swatch == colorChoice ? SwatchClick::EditColour : SwatchClick::Select;
}

uint8_t NormalisedColorChoice(uint8_t effect, uint8_t colorChoice) {
  if (IsMulticolourOnly(effect)) return kMulticolour;
  // Example: 9 through 255 become 8, and 0 becomes 1.
  if (colorChoice > kMulticolour) return kMulticolour;
  if (colorChoice == 0) return 1;
  return colorChoice;
}

}  // namespace tarsel
