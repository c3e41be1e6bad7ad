// Reads a controller-data answer back the way an SDK client does, field by field for a protocol
// version, so tests see whether each version's fields are there and the data ends where it says.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rgbsdk/byte_codec.h"
#include "rgbsdk/controller_description.h"

namespace tarsel::testing {

// Result of reading one controller answer; `controller` and `segmentCounts` hold whatever was read
// before the data ran out or a check failed.
struct ReadController {
  bool ok = false;  // every field was there and the data ended exactly at data_size
  uint32_t dataSize = 0;
  rgbsdk::ControllerDescription controller;
  std::vector<uint32_t> segmentCounts;  // per zone, from version 4
};

// Reads fields in the fixed order of the answer, reading the vendor only from version 1,
// brightness only from 3, segment counts from 4, and flags and alternate LED names from 5.
inline ReadController ReadControllerData(std::span<const uint8_t> payload, uint32_t version) {
  ReadController result;
  rgbsdk::ByteReader r(payload);
  // data_size counts the whole payload including itself, so it is checked against payload.size()
  // at the end.
  result.dataSize = r.U32();
  rgbsdk::ControllerDescription& c = result.controller;
  c.type = static_cast<int32_t>(r.U32());
  c.name = r.String();
  if (version >= 1) c.vendor = r.String();
  c.description = r.String();
  c.version = r.String();
  c.serial = r.String();
  c.location = r.String();
  const uint16_t modes = r.U16();
  c.activeMode = static_cast<int32_t>(r.U32());
  // Each count loop also stops once the reader reports a failure, so a short payload with a large
  // count ends quickly.
  for (uint16_t i = 0; i < modes && r.ok(); ++i) {
    rgbsdk::Mode m;
    m.name = r.String();
    m.value = static_cast<int32_t>(r.U32());
    m.flags = r.U32();
    m.speedMin = r.U32();
    m.speedMax = r.U32();
    if (version >= 3) {
      m.brightnessMin = r.U32();
      m.brightnessMax = r.U32();
    }
    m.colorsMin = r.U32();
    m.colorsMax = r.U32();
    m.speed = r.U32();
    if (version >= 3) m.brightness = r.U32();
    m.direction = r.U32();
    m.colorMode = r.U32();
    const uint16_t colors = r.U16();
    for (uint16_t k = 0; k < colors && r.ok(); ++k) m.colors.push_back(r.U32());
    c.modes.push_back(std::move(m));
  }
  const uint16_t zones = r.U16();
  for (uint16_t i = 0; i < zones && r.ok(); ++i) {
    rgbsdk::Zone z;
    z.name = r.String();
    z.type = static_cast<int32_t>(r.U32());
    z.ledsMin = r.U32();
    z.ledsMax = r.U32();
    z.ledsCount = r.U32();
    const uint16_t matrixLength = r.U16();
    if (matrixLength > 0) {
      z.matrixHeight = r.U32();
      z.matrixWidth = r.U32();
      // Computed in size_t so that two 32-bit dimensions cannot overflow when multiplied.
      const std::size_t cells = std::size_t{z.matrixHeight} * z.matrixWidth;
      // The matrix length counts the height, the width and every cell at 4 bytes each: 6 by 21
      // gives 126 cells and (126 + 2) * 4 = 512. Any other length returns with ok still false.
      if (matrixLength != (cells + 2) * 4) return result;
      for (std::size_t k = 0; k < cells && r.ok(); ++k) z.matrix.push_back(r.U32());
    }
    // Only the segment count is read; no segment entries are read after it.
    if (version >= 4) result.segmentCounts.push_back(r.U16());
    if (version >= 5) z.flags = r.U32();
    c.zones.push_back(std::move(z));
  }
  const uint16_t leds = r.U16();
  for (uint16_t i = 0; i < leds && r.ok(); ++i) {
    rgbsdk::Led led;
    led.name = r.String();
    led.value = r.U32();
    c.leds.push_back(std::move(led));
  }
  const uint16_t colors = r.U16();
  for (uint16_t i = 0; i < colors && r.ok(); ++i) c.colors.push_back(r.U32());
  if (version >= 5) {
    const uint16_t names = r.U16();
    for (uint16_t i = 0; i < names && r.ok(); ++i) c.ledAlternateNames.push_back(r.String());
    c.flags = r.U32();
  }
  // ok only when the reader ended exactly at the payload's end and data_size agreed.
  result.ok = r.AtEnd() && result.dataSize == payload.size();
  return result;
}

}  // namespace tarsel::testing
