// Little-endian reading with bounds and writing, as every field of the SDK protocol is sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarsel::rgbsdk {

// Reads fields off a payload; every read past the end fails and leaves the reader failed, so a
// decoder checks once at the end instead of after each field.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint16_t U16();
  uint32_t U32();
  // A string as the protocol sends it: a u16 length counting the NUL, then the bytes with the NUL.
  std::string String();
  std::span<const uint8_t> Bytes(std::size_t count);

  bool ok() const { return ok_; }
  std::size_t Remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }
  bool AtEnd() const { return ok_ && pos_ == bytes_.size(); }

 private:
  bool Take(std::size_t count);
  std::span<const uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

class ByteWriter {
 public:
  void U16(uint16_t value);
  void U32(uint32_t value);
  void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
  // Cut at 65534 bytes so that the length with its NUL fits the u16.
  void String(std::string_view text);
  // Overwrites a u32 written earlier (a size known only at the end).
  void PatchU32(std::size_t offset, uint32_t value);

  std::size_t Size() const { return bytes_.size(); }
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace tarsel::rgbsdk
