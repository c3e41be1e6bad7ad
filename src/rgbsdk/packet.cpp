/*
 * Frames the SDK protocol's packets. ParseHeader checks the magic and the payload bound of one
 * 16-byte header, and EncodePacket builds a header and its payload in one buffer. PacketStream
 * collects a connection's chunks, of any size, into whole packets: Feed fills buffer_ up to a
 * header, validates it, then fills the payload that header announces. Each finished packet moves
 * to ready_, which Next hands out oldest first. Once a stream problem is set it stays, and Feed
 * refuses everything after it.
 */
#include "rgbsdk/packet.h"

#include <algorithm>
#include <cstring>

#include "rgbsdk/byte_codec.h"

namespace tarsel::rgbsdk {

namespace {
constexpr uint8_t kMagic[4] = {'O', 'R', 'G', 'B'};
}

std::string_view DescribeStreamProblem(StreamProblem problem) {
  switch (problem) {
    case StreamProblem::None:
      return "none";
    case StreamProblem::WrongMagic:
      return "a packet without the protocol's magic";
    case StreamProblem::PayloadTooLarge:
      return "a packet larger than the server takes";
  }
  // Reached only by a value outside the enumerators, as from a cast.
  return "unknown";
}

StreamProblem ParseHeader(std::span<const uint8_t, kHeaderSize> bytes, uint32_t maxPayload,
                          PacketHeader& header) {
  // The magic is checked before any field is read, so a foreign stream fails on its first 16
  // bytes.
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return StreamProblem::WrongMagic;
  ByteReader reader(std::span<const uint8_t>(bytes).subspan(4));
  header.deviceIndex = reader.U32();
  header.id = reader.U32();
  header.payloadSize = reader.U32();
  // The bound is checked before any payload is buffered, so an oversized announcement never grows
  // buffer_.
  if (header.payloadSize > maxPayload) return StreamProblem::PayloadTooLarge;
  return StreamProblem::None;
}

std::vector<uint8_t> EncodePacket(uint32_t deviceIndex, uint32_t id,
                                  std::span<const uint8_t> payload) {
  ByteWriter writer;
  writer.Bytes().assign(std::begin(kMagic), std::end(kMagic));
  writer.U32(deviceIndex);
  writer.U32(id);
  writer.U32(static_cast<uint32_t>(payload.size()));
  writer.Bytes().insert(writer.Bytes().end(), payload.begin(), payload.end());
  return std::move(writer.Bytes());
}

bool PacketStream::Feed(std::span<const uint8_t> bytes) {
  if (problem_ != StreamProblem::None) return false;
  while (!bytes.empty()) {
    if (buffer_.size() < kHeaderSize) {
      // The header is topped up first. With a 10-byte chunk, then a 20-byte chunk carrying an
      // 8-byte payload, the first call stores 10 bytes and stops. The second takes 6 to finish the
      // header and 8 for the payload, then starts the next header with the last 6.
      const std::size_t take = std::min(kHeaderSize - buffer_.size(), bytes.size());
      buffer_.insert(buffer_.end(), bytes.begin(),
                     bytes.begin() + static_cast<std::ptrdiff_t>(take));
      bytes = bytes.subspan(take);
      if (buffer_.size() < kHeaderSize) break;
    }
    PacketHeader header;
    // Only the bytes are kept, so the header is parsed again on each call that resumes a payload.
    problem_ = ParseHeader(std::span<const uint8_t, kHeaderSize>(buffer_.data(), kHeaderSize),
                           maxPayload_, header);
    if (problem_ != StreamProblem::None) {
      buffer_.clear();
      return false;
    }
    const std::size_t have = buffer_.size() - kHeaderSize;
    const std::size_t take = std::min<std::size_t>(header.payloadSize - have, bytes.size());
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
    bytes = bytes.subspan(take);
    // A zero-byte payload completes here straight after its header, even when no bytes are left.
    if (buffer_.size() - kHeaderSize == header.payloadSize) {
      ready_.push_back(
          Packet{header, std::vector<uint8_t>(buffer_.begin() + kHeaderSize, buffer_.end())});
      buffer_.clear();
    }
  }
  return true;
}

std::optional<Packet> PacketStream::Next() {
  // ready_ is cleared only once every packet has been taken, so readyTaken_ stays a valid index
  // into it.
  if (readyTaken_ >= ready_.size()) {
    ready_.clear();
    readyTaken_ = 0;
    return std::nullopt;
  }
  return std::move(ready_[readyTaken_++]);
}

}  // namespace tarsel::rgbsdk
