/*
 * Describes the keyboard to RGB SDK clients and applies their requests to the DeviceStateBlock.
 * The LEDs are the keys shown on the picture, in key-index order. That order indexes the colour
 * lists, the matrix and the LED names alike. Modes are the effect table followed by one extra
 * "Direct" mode, which stands for a per-key colour layout chosen by directLayout. DescribeMode
 * builds each offered mode from the block. ApplySdkMode reuses DescribeMode so a request only
 * changes settings the offer has. Per-LED colours go to and from one colour page, where each key's
 * bytes start at its KeyTable position.
 */
#include "lighting/sdk_lighting_map.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "config/key_rects.h"
#include "config/key_table.h"
#include "config/lighting_effects.h"
#include "config/utf_text.h"

namespace tarsel {

namespace {

using rgbsdk::ColorMode;
using rgbsdk::Direction;
namespace flag = rgbsdk::mode_flag;

// Key names as RGB programs use them, by key index; the media keys (16..19) are no LEDs.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "Escape",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
    "Print Screen",
    "Scroll Lock",
    "Pause/Break",
    "",
    "",
    "",
    "",
    "`",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "0",
    "-",
    "=",
    "Backspace",
    "Insert",
    "Home",
    "Page Up",
    "Num Lock",
    "Number Pad /",
    "Number Pad *",
    "Number Pad -",
    "Tab",
    "Q",
    "W",
    "E",
    "R",
    "T",
    "Y",
    "U",
    "I",
    "O",
    "P",
    "[",
    "]",
    "\\ (ANSI)",
    "Delete",
    "End",
    "Page Down",
    "Number Pad 7",
    "Number Pad 8",
    "Number Pad 9",
    "Number Pad +",
    "Caps Lock",
    "A",
    "S",
    "D",
    "F",
    "G",
    "H",
    "J",
    "K",
    "L",
    ";",
    "'",
    "Enter",
    "Number Pad 4",
    "Number Pad 5",
    "Number Pad 6",
    "Left Shift",
    "Z",
    "X",
    "C",
    "V",
    "B",
    "N",
    "M",
    ",",
    ".",
    "/",
    "Right Shift",
    "Up Arrow",
    "Number Pad 1",
    "Number Pad 2",
    "Number Pad 3",
    "Number Pad Enter",
    "Left Control",
    "Left Windows",
    "Left Alt",
    "Space",
    "Right Alt",
    "Right Fn",
    "Menu",
    "Right Control",
    "Left Arrow",
    "Down Arrow",
    "Right Arrow",
    "Number Pad 0",
    "Number Pad .",
};

// Keys sit 27 pixels apart on the picture (25 wide with a gap of 2); a key wider than one is
// placed in the column of its left edge, rounded to the nearest.
constexpr int kKeyPitch = 27;

// The layout is clamped to 1..5 first: layout 5 gives kFirstPerKeyEffect + 4, and layout 0 is
// treated as 1.
uint8_t DirectCode(uint8_t directLayout) {
  return static_cast<uint8_t>(kFirstPerKeyEffect + std::clamp<int>(directLayout, 1, 5) - 1);
}

// Uses the same clamp as DirectCode, so the page index is 0..4: layout 9 selects page 4.
std::size_t PageOf(uint8_t directLayout) {
  return static_cast<std::size_t>(std::clamp<int>(directLayout, 1, 5) - 1);
}

uint32_t DirectionFlags(uint8_t code) {
  if (code == kEffectWave) return flag::kHasDirectionLR | flag::kHasDirectionUD;
  if (code == kEffectRadar) return flag::kHasDirectionLR;
  return 0;
}

// The keyboard's directions (1 left, 2 right, 3 up, 4 down) as the protocol's, for a mode that
// has directions; Radar shows every direction but right as left.
uint32_t SdkDirection(uint8_t code, uint8_t direction) {
  // Modes without direction flags report direction 0.
  if (DirectionFlags(code) == 0) return 0;
  if (code == kEffectRadar) {
    return static_cast<uint32_t>(direction == 2 ? Direction::Right : Direction::Left);
  }
  // The keyboard's 1..4 become 0..3. Any other stored value is reported as left.
  if (direction >= 1 && direction <= 4) return direction - 1u;
  return static_cast<uint32_t>(Direction::Left);
}

uint32_t PaletteColor(const DeviceStateBlock& block, std::size_t entry) {
  // The entry is clamped to the last palette slot, so an oversized choice still reads a valid
  // colour.
  const RgbColor& c = block.palette[std::min(entry, kPaletteEntries - 1)];
  return rgbsdk::Rgb(c[0], c[1], c[2]);
}

// Builds a mode from what the block holds now. The block's brightness is capped at 50 and its
// speed at 9, matching the ranges offered.
rgbsdk::Mode DescribeMode(const DeviceStateBlock& block, std::string name, uint8_t code) {
  rgbsdk::Mode mode;
  mode.name = std::move(name);
  mode.value = code;
  mode.flags = flag::kHasBrightness | flag::kAutomaticSave;
  mode.brightnessMin = 0;
  mode.brightnessMax = 50;
  mode.brightness = std::min<uint32_t>(block.brightness, 50);
  // Per-key effects offer per-LED colour only, with no speed, direction or mode colour.
  if (IsPerKeyEffect(code)) {
    mode.flags |= flag::kHasPerLedColor;
    mode.colorMode = static_cast<uint32_t>(ColorMode::PerLed);
    return mode;
  }
  if (HasSpeed(code)) {
    mode.flags |= flag::kHasSpeed;
    mode.speedMin = 0;
    mode.speedMax = 9;
    mode.speed = std::min<uint32_t>(block.speed, 9);
  }
  mode.flags |= DirectionFlags(code);
  mode.direction = SdkDirection(code, block.direction);
  const uint8_t choice = NormalisedColorChoice(code, block.colorChoice);
  // Multicolour-only effects offer only random colour.
  if (IsMulticolourOnly(code)) {
    mode.flags |= flag::kHasRandomColor;
    mode.colorMode = static_cast<uint32_t>(ColorMode::Random);
    return mode;
  }
  mode.flags |= flag::kHasModeSpecificColor;
  if (!IsSingleColourOnly(code)) mode.flags |= flag::kHasRandomColor;
  // Multicolour is reported only where random colour is offered. A single-colour-only effect with
  // choice kMulticolour still reports mode-specific colour, using palette entry 0.
  const bool multicolour = choice == kMulticolour && !IsSingleColourOnly(code);
  mode.colorMode = static_cast<uint32_t>(multicolour ? ColorMode::Random : ColorMode::ModeSpecific);
  mode.colorsMin = 1;
  mode.colorsMax = 1;
  // Choice n shows palette entry n - 1. Multicolour shows entry 0.
  mode.colors = {PaletteColor(block, choice == kMulticolour ? 0 : choice - 1u)};
  return mode;
}

struct MatrixCell {
  uint32_t row;
  uint32_t column;
};

// Rows are the distinct key top edges in ascending order. Columns come from the left edge relative
// to minLeft, rounded to the nearest pitch: an offset of 40 gives (40 + 13) / 27 = 1, and an
// offset of 41 gives 54 / 27 = 2.
std::vector<MatrixCell> LedCells(uint32_t& height, uint32_t& width) {
  std::vector<int> tops;
  // Starts from key 0's left edge, so column 0 lies at the leftmost of these edges.
  int minLeft = kKeyRects[0].rect.left;
  for (uint8_t key : SdkLedKeys()) {
    tops.push_back(kKeyRects[key].rect.top);
    minLeft = std::min(minLeft, kKeyRects[key].rect.left);
  }
  std::sort(tops.begin(), tops.end());
  tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
  std::vector<MatrixCell> cells;
  height = static_cast<uint32_t>(tops.size());
  width = 0;
  for (uint8_t key : SdkLedKeys()) {
    const Rect& rect = kKeyRects[key].rect;
    const auto row =
        static_cast<uint32_t>(std::find(tops.begin(), tops.end(), rect.top) - tops.begin());
    const auto column = static_cast<uint32_t>((rect.left - minLeft + kKeyPitch / 2) / kKeyPitch);
    cells.push_back({row, column});
    // The width is one past the largest column used.
    width = std::max(width, column + 1);
  }
  return cells;
}

}  // namespace

const std::vector<uint8_t>& SdkLedKeys() {
  // Built once on first use, so every caller sees the same LED order.
  static const std::vector<uint8_t> keys = [] {
    std::vector<uint8_t> result;
    for (std::size_t i = 0; i < kKeyCount; ++i) {
      if (kKeyRects[i].onPicture) result.push_back(static_cast<uint8_t>(i));
    }
    return result;
  }();
  return keys;
}

std::size_t SdkModeCount() {
  // The extra mode is Direct, placed after every effect.
  return kEffectCount + 1;
}

uint8_t EffectOfSdkMode(uint32_t modeIndex, uint8_t directLayout) {
  // Any index past the effects, including one out of range, selects Direct.
  if (modeIndex < kEffectCount) return kEffects[modeIndex].code;
  return DirectCode(directLayout);
}

rgbsdk::ControllerDescription DescribeKeyboard(const Configuration& held,
                                               const std::string& location, uint8_t directLayout) {
  const DeviceStateBlock& block = held.block;
  rgbsdk::ControllerDescription controller;
  controller.type = rgbsdk::kDeviceTypeKeyboard;
  controller.name = kSdkControllerName;
  controller.vendor = "Brenmor";
  controller.description = "Per-key RGB gaming keyboard, served by the Tarsel utility";
  char version[16];
  // The two firmware bytes are printed as "major.minor": 1 and 7 give "1.7".
  std::snprintf(version, sizeof version, "%u.%u", held.firmwareVersion[0], held.firmwareVersion[1]);
  controller.version = version;
  controller.location = location;

  for (const Effect& effect : kEffects) {
    controller.modes.push_back(DescribeMode(block, Utf16ToUtf8(effect.english), effect.code));
  }
  controller.modes.push_back(DescribeMode(block, kSdkDirectModeName, DirectCode(directLayout)));
  // "Direct" before the layout it shares, so that clients see per-LED control as the mode.
  controller.activeMode = 0;
  // When no effect matches block.effect, mode 0 stays active. When several match, the last one
  // wins.
  if (block.effect == DirectCode(directLayout)) {
    controller.activeMode = static_cast<int32_t>(kEffectCount);
  } else {
    for (std::size_t i = 0; i < kEffectCount; ++i) {
      if (kEffects[i].code == block.effect) controller.activeMode = static_cast<int32_t>(i);
    }
  }

  rgbsdk::Zone zone;
  zone.name = "Keyboard";
  zone.type = rgbsdk::kZoneTypeMatrix;
  const auto ledCount = static_cast<uint32_t>(SdkLedKeys().size());
  zone.ledsMin = zone.ledsMax = zone.ledsCount = ledCount;
  const std::vector<MatrixCell> cells = LedCells(zone.matrixHeight, zone.matrixWidth);
  // Cells no LED occupies hold kNoLed. Each LED's cell holds its LED index.
  zone.matrix.assign(std::size_t{zone.matrixHeight} * zone.matrixWidth, rgbsdk::kNoLed);
  for (uint32_t led = 0; led < ledCount; ++led) {
    zone.matrix[std::size_t{cells[led].row} * zone.matrixWidth + cells[led].column] = led;
  }
  controller.zones.push_back(std::move(zone));

  for (uint8_t key : SdkLedKeys()) {
    controller.leds.push_back({"Key: " + std::string(kKeyNames[key]), KeyTable[key].position});
    controller.ledAlternateNames.push_back(Utf16ToUtf8(kKeyRects[key].label));
  }
  controller.colors = SdkLedColors(block, directLayout);
  return controller;
}

void ApplySdkMode(DeviceStateBlock& block, const rgbsdk::ModeUpdate& update, uint8_t directLayout) {
  const uint8_t code = EffectOfSdkMode(update.modeIndex, directLayout);
  // The offer the request was checked against, so only settings the mode has are taken.
  const rgbsdk::Mode offer = DescribeMode(block, {}, code);
  const rgbsdk::Mode& wanted = update.mode;
  ChooseEffect(block, code);
  // Brightness is taken only from requests of version 3 or later, capped at 50.
  if (update.version >= 3)
    block.brightness = static_cast<uint8_t>(std::min<uint32_t>(wanted.brightness, 50));
  if ((offer.flags & flag::kHasSpeed) != 0)
    block.speed = static_cast<uint8_t>(std::min<uint32_t>(wanted.speed, 9));
  // Protocol directions 0..3 are stored as the keyboard's 1..4. A larger value leaves the
  // direction unchanged.
  if (DirectionFlags(code) != 0 && wanted.direction <= 3) {
    block.direction = static_cast<uint8_t>(wanted.direction + 1);
  }
  if (IsPerKeyEffect(code)) return;
  if (wanted.colorMode == static_cast<uint32_t>(ColorMode::Random) &&
      (offer.flags & flag::kHasRandomColor) != 0) {
    block.colorChoice = kMulticolour;
  } else if (wanted.colorMode == static_cast<uint32_t>(ColorMode::ModeSpecific) &&
             (offer.flags & flag::kHasModeSpecificColor) != 0 && !wanted.colors.empty()) {
    const RgbColor color = {rgbsdk::RedOf(wanted.colors[0]), rgbsdk::GreenOf(wanted.colors[0]),
                            rgbsdk::BlueOf(wanted.colors[0])};
    // A colour already in the palette is chosen by its slot: entry 0 becomes choice 1. Otherwise
    // the slot the block already chose is overwritten, falling back to slot 1 when the choice is
    // out of range, such as multicolour.
    const auto found = std::find(block.palette.begin(), block.palette.end(), color);
    if (found != block.palette.end()) {
      block.colorChoice = static_cast<uint8_t>(found - block.palette.begin() + 1);
    } else {
      if (block.colorChoice < 1 || block.colorChoice > kPaletteEntries) block.colorChoice = 1;
      block.palette[block.colorChoice - 1u] = color;
    }
  }
}

std::vector<uint32_t> SdkLedColors(const DeviceStateBlock& block, uint8_t directLayout) {
  const ColorPage& page = block.colorPages[PageOf(directLayout)];
  std::vector<uint32_t> colors;
  for (uint8_t key : SdkLedKeys()) {
    const std::size_t at = KeyTable[key].position;
    // The byte at a key's position is skipped, and the three after it are red, green and blue.
    colors.push_back(rgbsdk::Rgb(page[at + 1], page[at + 2], page[at + 3]));
  }
  return colors;
}

void ApplySdkFrame(DeviceStateBlock& block, std::span<const uint32_t> colors,
                   uint8_t directLayout) {
  ColorPage& page = block.colorPages[PageOf(directLayout)];
  const std::vector<uint8_t>& keys = SdkLedKeys();
  for (std::size_t led = 0; led < keys.size() && led < colors.size(); ++led) {
    const std::size_t at = KeyTable[keys[led]].position;
    // The byte before the colour is set to 0 for every LED written.
    page[at] = 0;
    page[at + 1] = rgbsdk::RedOf(colors[led]);
    page[at + 2] = rgbsdk::GreenOf(colors[led]);
    page[at + 3] = rgbsdk::BlueOf(colors[led]);
  }
  // Writing a frame also makes the direct layout the active effect.
  ChooseEffect(block, DirectCode(directLayout));
}

}  // namespace tarsel
