// Patterned test files: bytes laid out so that offsets cannot be confused, and, for files that must
// pass for configurations, the same with every bounded setting brought into its range.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "config/action_store.h"

namespace tarsel::testing {

// Every byte differs from its neighbours; the seed tells files apart.
inline std::vector<uint8_t> PatternedBytes(std::size_t size, uint8_t seed = 0) {
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + i / 251 + seed);
  return bytes;
}

// Every bounded setting brought into its range (keeping something of the pattern); the rest stays.
inline std::vector<uint8_t> WithSettingsInRange(std::vector<uint8_t> bytes) {
  const auto fold = [&](std::size_t offset, uint8_t low, uint8_t high) {
    if (offset < bytes.size()) {
      bytes[offset] = static_cast<uint8_t>(low + bytes[offset] % (high - low + 1));
    }
  };
  fold(offsetof(DeviceStateBlock, reportRate), 0, 3);
  fold(offsetof(DeviceStateBlock, responseTime), 1, 10);
  fold(offsetof(DeviceStateBlock, speed), 0, 9);
  fold(offsetof(DeviceStateBlock, brightness), 0, 50);
  fold(offsetof(DeviceStateBlock, colorChoice), 1, 8);
  fold(offsetof(DeviceStateBlock, direction), 1, 4);
  fold(offsetof(DeviceStateBlock, gameMode), 0, 1);
  fold(offsetof(DeviceStateBlock, winLock), 0, 1);
  constexpr std::array<uint8_t, 11> kEffects{1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13};
  if (const std::size_t at = offsetof(DeviceStateBlock, effect); at < bytes.size()) {
    bytes[at] = kEffects[bytes[at] % kEffects.size()];
  }
  for (std::size_t r = 0; r < kActionRecordCount; ++r) {
    const std::size_t at = sizeof(DeviceStateBlock) + r * sizeof(ActionRecord) + 1;
    if (at < bytes.size()) bytes[at] %= 8;
  }
  return bytes;
}

// A patterned file that passes for a profile: no byte is zero, settings are in range.
inline std::vector<uint8_t> PatternedProfile(std::size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes = PatternedBytes(size, seed);
  for (uint8_t& b : bytes) b |= 1;
  return WithSettingsInRange(std::move(bytes));
}

}  // namespace tarsel::testing
