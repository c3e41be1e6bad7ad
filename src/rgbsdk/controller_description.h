// A controller as the SDK protocol describes it (its modes, zones and LEDs), encoded with exactly
// the fields each protocol version has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rgbsdk/byte_codec.h"

namespace tarsel::rgbsdk {

// The highest protocol version this server speaks: 0.9's segments and plugin list (4) and the
// zone and controller flags with alternate LED names (5).
inline constexpr uint32_t kServerProtocolVersion = 5;

// Both sides use the lower of their highest versions.
constexpr uint32_t NegotiatedVersion(uint32_t clientHighest) {
  return clientHighest < kServerProtocolVersion ? clientHighest : kServerProtocolVersion;
}

// The protocol's numbers for mode flags, directions, colour modes, zone and device types.
namespace mode_flag {
inline constexpr uint32_t kHasSpeed = 1u << 0;
inline constexpr uint32_t kHasDirectionLR = 1u << 1;
inline constexpr uint32_t kHasDirectionUD = 1u << 2;
inline constexpr uint32_t kHasDirectionHV = 1u << 3;
inline constexpr uint32_t kHasBrightness = 1u << 4;
inline constexpr uint32_t kHasPerLedColor = 1u << 5;
inline constexpr uint32_t kHasModeSpecificColor = 1u << 6;
inline constexpr uint32_t kHasRandomColor = 1u << 7;
inline constexpr uint32_t kManualSave = 1u << 8;
inline constexpr uint32_t kAutomaticSave = 1u << 9;
}  // namespace mode_flag

enum class Direction : uint32_t {
  Left = 0,
  Right = 1,
  Up = 2,
  Down = 3,
  Horizontal = 4,
  Vertical = 5
};
enum class ColorMode : uint32_t { None = 0, PerLed = 1, ModeSpecific = 2, Random = 3 };
inline constexpr int32_t kZoneTypeMatrix = 2;
inline constexpr int32_t kDeviceTypeKeyboard = 5;
inline constexpr uint32_t kControllerFlagLocal = 1u << 0;
// A matrix cell without an LED.
inline constexpr uint32_t kNoLed = 0xFFFFFFFF;

// Colours are 0x00BBGGRR.
constexpr uint32_t Rgb(uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t{red} | (uint32_t{green} << 8) | (uint32_t{blue} << 16);
}
constexpr uint8_t RedOf(uint32_t colour) {
  return static_cast<uint8_t>(colour & 0xFF);
}
constexpr uint8_t GreenOf(uint32_t colour) {
  return static_cast<uint8_t>((colour >> 8) & 0xFF);
}
constexpr uint8_t BlueOf(uint32_t colour) {
  return static_cast<uint8_t>((colour >> 16) & 0xFF);
}

struct Mode {
  std::string name;
  int32_t value = 0;
  uint32_t flags = 0;
  uint32_t speedMin = 0;
  uint32_t speedMax = 0;
  uint32_t brightnessMin = 0;
  uint32_t brightnessMax = 0;
  uint32_t colorsMin = 0;
  uint32_t colorsMax = 0;
  uint32_t speed = 0;
  uint32_t brightness = 0;
  uint32_t direction = 0;
  uint32_t colorMode = 0;
  std::vector<uint32_t> colors;
  friend bool operator==(const Mode&, const Mode&) = default;
};

struct Zone {
  std::string name;
  int32_t type = kZoneTypeMatrix;
  uint32_t ledsMin = 0;
  uint32_t ledsMax = 0;
  uint32_t ledsCount = 0;
  uint32_t matrixHeight = 0;
  uint32_t matrixWidth = 0;
  std::vector<uint32_t> matrix;  // row by row, kNoLed where no LED sits; empty: no matrix
  uint32_t flags = 0;
};

struct Led {
  std::string name;
  uint32_t value = 0;
};

struct ControllerDescription {
  int32_t type = kDeviceTypeKeyboard;
  std::string name;
  std::string vendor;
  std::string description;
  std::string version;
  std::string serial;
  std::string location;
  int32_t activeMode = 0;
  std::vector<Mode> modes;
  std::vector<Zone> zones;
  std::vector<Led> leds;
  std::vector<uint32_t> colors;  // one per LED
  std::vector<std::string> ledAlternateNames;
  uint32_t flags = kControllerFlagLocal;
};

// The payload of the answer to a controller-data request: its data_size, then the controller,
// with the fields of protocol version `version` (0..5; a higher one is taken as 5).
std::vector<uint8_t> EncodeControllerData(const ControllerDescription& controller,
                                          uint32_t version);

// One mode's fields as both the description and the mode requests carry them.
void EncodeMode(const Mode& mode, uint32_t version, ByteWriter& writer);

}  // namespace tarsel::rgbsdk
