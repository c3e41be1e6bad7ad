// The SDK protocol's packets on the wire: a 16-byte header ("ORGB", device index, packet id,
// payload size, little-endian) and the payload, cut out of a byte stream with bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tarsel::rgbsdk {

inline constexpr std::size_t kHeaderSize = 16;

// The packet ids this server knows; their numbers are the protocol's.
namespace packet_id {
inline constexpr uint32_t kRequestControllerCount = 0;
inline constexpr uint32_t kRequestControllerData = 1;
inline constexpr uint32_t kRequestProtocolVersion = 40;
inline constexpr uint32_t kSetClientName = 50;
inline constexpr uint32_t kDeviceListUpdated = 100;
inline constexpr uint32_t kRequestRescanDevices = 140;
inline constexpr uint32_t kRequestProfileList = 150;
inline constexpr uint32_t kSaveProfile = 151;
inline constexpr uint32_t kLoadProfile = 152;
inline constexpr uint32_t kDeleteProfile = 153;
inline constexpr uint32_t kRequestPluginList = 200;
inline constexpr uint32_t kPluginSpecific = 201;
inline constexpr uint32_t kResizeZone = 1000;
inline constexpr uint32_t kClearSegments = 1001;
inline constexpr uint32_t kAddSegment = 1002;
inline constexpr uint32_t kUpdateLeds = 1050;
inline constexpr uint32_t kUpdateZoneLeds = 1051;
inline constexpr uint32_t kUpdateSingleLed = 1052;
inline constexpr uint32_t kSetCustomMode = 1100;
inline constexpr uint32_t kUpdateMode = 1101;
inline constexpr uint32_t kSaveMode = 1102;
}  // namespace packet_id

struct PacketHeader {
  uint32_t deviceIndex = 0;
  uint32_t id = 0;
  uint32_t payloadSize = 0;
};

struct Packet {
  PacketHeader header;
  std::vector<uint8_t> payload;
};

enum class StreamProblem : uint8_t {
  None,
  WrongMagic,       // the stream is not (or no longer) this protocol
  PayloadTooLarge,  // the header announces more than the bound
};
std::string_view DescribeStreamProblem(StreamProblem problem);

// The header of 16 bytes; WrongMagic or PayloadTooLarge when it cannot start a packet.
StreamProblem ParseHeader(std::span<const uint8_t, kHeaderSize> bytes, uint32_t maxPayload,
                          PacketHeader& header);

std::vector<uint8_t> EncodePacket(uint32_t deviceIndex, uint32_t id,
                                  std::span<const uint8_t> payload);

// Cuts packets out of what a connection receives. Keeps the whole packets of one Feed and one
// packet in progress of at most the bound, so a client cannot make it keep more.
class PacketStream {
 public:
  explicit PacketStream(uint32_t maxPayload) : maxPayload_(maxPayload) {}

  // Takes received bytes; false (and the stream is broken for good) when they cannot be packets.
  [[nodiscard]] bool Feed(std::span<const uint8_t> bytes);
  // The next whole packet, if one has arrived.
  std::optional<Packet> Next();
  StreamProblem Problem() const { return problem_; }
  // A packet has begun but not ended (a client that stops mid-frame).
  bool MidPacket() const { return !buffer_.empty(); }

 private:
  uint32_t maxPayload_;
  std::vector<uint8_t> buffer_;  // the header and payload of the packet being received
  std::vector<Packet> ready_;    // whole packets not yet taken, oldest first
  std::size_t readyTaken_ = 0;
  StreamProblem problem_ = StreamProblem::None;
};

}  // namespace tarsel::rgbsdk
