// Request payloads as SDK clients send them, for tests that drive the server's side.
#pragma once

#include <cstdint>
#include <vector>

#include "rgbsdk/byte_codec.h"
#include "rgbsdk/controller_description.h"

namespace tarsel::testing {

// data_size first, counting itself.
inline std::vector<uint8_t> WithDataSize(rgbsdk::ByteWriter body) {
  rgbsdk::ByteWriter out;
  // The +4 counts the data_size field itself: a body of one u16 count and one colour is 6 bytes,
  // so data_size is 10, the full length returned.
  out.U32(static_cast<uint32_t>(body.Size() + 4));
  out.Bytes().insert(out.Bytes().end(), body.Bytes().begin(), body.Bytes().end());
  return std::move(out.Bytes());
}

inline std::vector<uint8_t> UpdateLedsPayload(const std::vector<uint32_t>& colors) {
  rgbsdk::ByteWriter body;
  // The count is cast to u16, so more than 65535 colours would wrap the count while every colour
  // is still written.
  body.U16(static_cast<uint16_t>(colors.size()));
  for (uint32_t c : colors) body.U32(c);
  return WithDataSize(std::move(body));
}

inline std::vector<uint8_t> UpdateZoneLedsPayload(uint32_t zone,
                                                  const std::vector<uint32_t>& colors) {
  rgbsdk::ByteWriter body;
  body.U32(zone);
  body.U16(static_cast<uint16_t>(colors.size()));
  for (uint32_t c : colors) body.U32(c);
  return WithDataSize(std::move(body));
}

// Unlike the other payloads, this one and U32Payload carry no data_size prefix.
inline std::vector<uint8_t> UpdateSingleLedPayload(uint32_t led, uint32_t color) {
  rgbsdk::ByteWriter body;
  body.U32(led);
  body.U32(color);
  return std::move(body.Bytes());
}

inline std::vector<uint8_t> ModePayload(uint32_t index, const rgbsdk::Mode& mode,
                                        uint32_t version) {
  rgbsdk::ByteWriter body;
  body.U32(index);
  // The mode's field layout depends on version, as in the reader's version checks.
  rgbsdk::EncodeMode(mode, version, body);
  return WithDataSize(std::move(body));
}

inline std::vector<uint8_t> U32Payload(uint32_t value) {
  rgbsdk::ByteWriter body;
  body.U32(value);
  return std::move(body.Bytes());
}

}  // namespace tarsel::testing
