// Settings in which every field has a value of its own, unlike any default, so that a byte
// written to or read from the wrong place shows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/device_state_block.h"

namespace tarsel::testing {

// Lighting, timing and the key lock, with every key enabled. Key map, macros, colour pages and
// the game mode stay as they were.
inline void SetEditedSettings(DeviceStateBlock& block) {
  block.reportRate = 2;
  block.responseTime = 4;
  block.effect = 3;
  block.speed = 7;
  block.brightness = 40;
  block.colorChoice = 8;
  block.direction = 2;
  for (std::size_t i = 0; i < kPaletteEntries; ++i) {
    block.palette[i] = {uint8_t(0x10 + i), uint8_t(0x20 + i), uint8_t(0x30 + i)};
  }
  block.keyEnable.fill(0xFF);
  block.winLock = 1;
}

}  // namespace tarsel::testing
