/*
 * Implements the little-endian reader and writer. Each read goes through Take, which checks the
 * bytes left and latches a failure. The writer appends to a vector that PatchU32 may overwrite
 * later.
 */
#include "rgbsdk/byte_codec.h"

#include <algorithm>

namespace tarsel::rgbsdk {

bool ByteReader::Take(std::size_t count) {
  // Written as a subtraction so that pos_ + count cannot overflow; pos_ never passes size(). Once
  // failed, the reader stays failed.
  if (!ok_ || bytes_.size() - pos_ < count) {
    ok_ = false;
    return false;
  }
  return true;
}

uint16_t ByteReader::U16() {
  if (!Take(2)) return 0;
  // The low byte comes first: bytes 0x34 0x12 give 0x1234.
  const uint16_t value = static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
  pos_ += 2;
  return value;
}

uint32_t ByteReader::U32() {
  if (!Take(4)) return 0;
  uint32_t value = 0;
  // Walks from the highest byte down, shifting each earlier result up by 8 bits.
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes_[pos_ + static_cast<std::size_t>(i)];
  pos_ += 4;
  return value;
}

std::string ByteReader::String() {
  const uint16_t length = U16();
  const std::span<const uint8_t> bytes = Bytes(length);
  if (!ok_) return {};
  // The length counts the NUL; a string without one (or of length 0) is taken as it stands.
  std::size_t end = bytes.size();
  // Example: length 4 with "abc\0" gives "abc", and length 3 with "abc" also gives "abc".
  if (end > 0 && bytes[end - 1] == 0) --end;
  return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

std::span<const uint8_t> ByteReader::Bytes(std::size_t count) {
  if (!Take(count)) return {};
  const std::span<const uint8_t> part = bytes_.subspan(pos_, count);
  pos_ += count;
  return part;
}

void ByteWriter::U16(uint16_t value) {
  bytes_.push_back(static_cast<uint8_t>(value & 0xFF));
  bytes_.push_back(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::U32(uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void ByteWriter::String(std::string_view text) {
  // 0xFFFE leaves room for the NUL, so length + 1 is at most 0xFFFF.
  const std::size_t length = std::min<std::size_t>(text.size(), 0xFFFE);
  U16(static_cast<uint16_t>(length + 1));
  bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
  bytes_.push_back(0);
}

void ByteWriter::PatchU32(std::size_t offset, uint32_t value) {
  // A patch that would reach past the written bytes is ignored.
  if (offset + 4 > bytes_.size()) return;
  for (std::size_t i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace tarsel::rgbsdk
