// What RGB programs see of the keyboard's lighting over the SDK protocol, and how what they ask
// for becomes the keyboard's effects and colour entries: one mode per effect of the window's list,
// the five colour layouts as per-LED modes and "Direct", one matrix zone laid out like the
// keyboard picture, its LEDs named as RGB programs name keys.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "rgbsdk/controller_description.h"
#include "rgbsdk/requests.h"

namespace tarsel {

inline constexpr char kSdkControllerName[] = "Tarsel Gaming Keyboard";
inline constexpr char kSdkDirectModeName[] = "Direct";

// The keys that are LEDs, in LED order: every key on the keyboard picture (the four media keys
// beside it have colour entries but no place on the picture, so nobody could see them set).
const std::vector<uint8_t>& SdkLedKeys();

// The effect code a mode stands for: the list's effects in its order, then "Direct", which is the
// layout per-LED frames go into (directLayout 1..5 = DIY1..DIY5).
uint8_t EffectOfSdkMode(uint32_t modeIndex, uint8_t directLayout);
std::size_t SdkModeCount();

// The controller for what the keyboard holds.
rgbsdk::ControllerDescription DescribeKeyboard(const Configuration& held,
                                               const std::string& location, uint8_t directLayout);

// A mode request applied to a block: the effect, and the settings the mode has (speed, brightness
// from protocol version 3 on, direction, a palette colour or multicolour). A colour the palette
// already holds is chosen where it is; another one replaces the chosen entry.
void ApplySdkMode(DeviceStateBlock& block, const rgbsdk::ModeUpdate& update, uint8_t directLayout);

// The direct layout's colours, one per LED.
std::vector<uint32_t> SdkLedColors(const DeviceStateBlock& block, uint8_t directLayout);

// A frame (one colour per LED) written into the direct layout, which becomes the effect. The
// other layouts are left alone.
void ApplySdkFrame(DeviceStateBlock& block, std::span<const uint32_t> colors, uint8_t directLayout);

}  // namespace tarsel
