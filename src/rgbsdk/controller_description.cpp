/*
 * Serializes a controller description into the payload of the SDK's controller-data answer.
 * EncodeControllerData clamps the version to the server's highest and writes a placeholder size.
 * It then writes the header strings and the modes, zones, LEDs and colours, each list after a u16
 * count, adding the fields that are gated by version. Last, it patches the first u32 with the
 * total length.
 */
#include "rgbsdk/controller_description.h"

#include <algorithm>

#include "rgbsdk/byte_codec.h"

namespace tarsel::rgbsdk {

namespace {

// Clamps to what a u16 can hold: 70000 gives 65535.
uint16_t Count(std::size_t size) {
  return static_cast<uint16_t>(std::min<std::size_t>(size, 0xFFFF));
}

void EncodeColors(const std::vector<uint32_t>& colors, ByteWriter& writer) {
  const uint16_t count = Count(colors.size());
  writer.U16(count);
  // Writes exactly as many colours as the count written just before.
  for (uint16_t i = 0; i < count; ++i) writer.U32(colors[i]);
}

void EncodeZone(const Zone& zone, uint32_t version, ByteWriter& writer) {
  writer.String(zone.name);
  writer.I32(zone.type);
  writer.U32(zone.ledsMin);
  writer.U32(zone.ledsMax);
  writer.U32(zone.ledsCount);
  const std::size_t cells = std::size_t{zone.matrixHeight} * zone.matrixWidth;
  // The matrix is written only when it holds height × width cells; otherwise its length is 0 and
  // no matrix follows. Example: 6 × 21 gives 126 cells and a length of (126 + 2) × 4 = 512.
  if (zone.matrix.empty() || zone.matrix.size() != cells) {
    writer.U16(0);
  } else {
    // The length counts the height and width before the cells.
    writer.U16(static_cast<uint16_t>((cells + 2) * 4));
    writer.U32(zone.matrixHeight);
    writer.U32(zone.matrixWidth);
    for (uint32_t cell : zone.matrix) writer.U32(cell);
  }
  // From version 4 on, a segment count is expected; 0 is written here.
  if (version >= 4) writer.U16(0);  // no segments
  if (version >= 5) writer.U32(zone.flags);
}

}  // namespace

void EncodeMode(const Mode& mode, uint32_t version, ByteWriter& writer) {
  writer.String(mode.name);
  writer.I32(mode.value);
  writer.U32(mode.flags);
  writer.U32(mode.speedMin);
  writer.U32(mode.speedMax);
  // The brightness range and value exist only from version 3.
  if (version >= 3) {
    writer.U32(mode.brightnessMin);
    writer.U32(mode.brightnessMax);
  }
  writer.U32(mode.colorsMin);
  writer.U32(mode.colorsMax);
  writer.U32(mode.speed);
  if (version >= 3) writer.U32(mode.brightness);
  writer.U32(mode.direction);
  writer.U32(mode.colorMode);
  EncodeColors(mode.colors, writer);
}

std::vector<uint8_t> EncodeControllerData(const ControllerDescription& controller,
                                          uint32_t version) {
  // Example: a request for version 7 is encoded as version 5.
  version = std::min(version, kServerProtocolVersion);
  ByteWriter writer;
  // A placeholder for the size, filled in by PatchU32 once the payload is complete.
  writer.U32(0);  // data_size, known at the end
  writer.I32(controller.type);
  writer.String(controller.name);
  // The vendor string exists only from version 1.
  if (version >= 1) writer.String(controller.vendor);
  writer.String(controller.description);
  writer.String(controller.version);
  writer.String(controller.serial);
  writer.String(controller.location);
  writer.U16(Count(controller.modes.size()));
  writer.I32(controller.activeMode);
  for (const Mode& mode : controller.modes) EncodeMode(mode, version, writer);
  writer.U16(Count(controller.zones.size()));
  for (const Zone& zone : controller.zones) EncodeZone(zone, version, writer);
  writer.U16(Count(controller.leds.size()));
  for (const Led& led : controller.leds) {
    writer.String(led.name);
    writer.U32(led.value);
  }
  EncodeColors(controller.colors, writer);
  if (version >= 5) {
    writer.U16(Count(controller.ledAlternateNames.size()));
    for (const std::string& name : controller.ledAlternateNames) writer.String(name);
    writer.U32(controller.flags);
  }
  // The size counts the whole payload, including its own 4 bytes: a 300-byte payload starts with
  // 300.
  writer.PatchU32(0, static_cast<uint32_t>(writer.Size()));
  return std::move(writer.Bytes());
}

}  // namespace tarsel::rgbsdk
