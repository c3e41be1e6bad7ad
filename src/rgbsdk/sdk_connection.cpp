/*
 * Runs one client's side of the SDK protocol. Receive feeds raw bytes into a PacketStream, and
 * Handle takes out the whole packets, answering each into the replies buffer and turning lighting
 * packets into LightingRequest values. Packets are handled in arrival order. A controller-data
 * request met without a fresh snapshot is parked in held_, and Handle returns so the caller can
 * refresh and call again, resuming with that packet. Every refusal goes through Fail, and after it
 * Handle only returns Close; the version_ set by a protocol-version request shapes how later mode
 * packets are decoded.
 */
#include "rgbsdk/sdk_connection.h"

#include <algorithm>

#include "rgbsdk/byte_codec.h"

namespace tarsel::rgbsdk {

namespace {

constexpr std::size_t kMaxClientName = 256;

// Replies for several packets queue in the one buffer, in the order they were handled.
void Reply(std::vector<uint8_t>& replies, uint32_t deviceIndex, uint32_t id,
           std::span<const uint8_t> payload) {
  const std::vector<uint8_t> packet = EncodePacket(deviceIndex, id, payload);
  replies.insert(replies.end(), packet.begin(), packet.end());
}

void ReplyU32(std::vector<uint8_t>& replies, uint32_t deviceIndex, uint32_t id, uint32_t value) {
  ByteWriter writer;
  writer.U32(value);
  Reply(replies, deviceIndex, id, writer.Bytes());
}

// An empty list as the profile and plugin lists are sent: data_size (6) and a count of 0.
void ReplyEmptyList(std::vector<uint8_t>& replies, uint32_t deviceIndex, uint32_t id) {
  ByteWriter writer;
  // 6 is the 4 bytes of this field plus the 2-byte count.
  writer.U32(6);
  writer.U16(0);
  Reply(replies, deviceIndex, id, writer.Bytes());
}

bool IsControllerCall(uint32_t id) {
  // Every id from kResizeZone up addresses a controller and is checked for its device index.
  return id >= packet_id::kResizeZone;
}

}  // namespace

bool SdkConnection::Receive(std::span<const uint8_t> bytes) {
  if (!stream_.Feed(bytes)) {
    // The stream's problem becomes the close reason, so the next Handle call returns Close.
    Fail(DescribeStreamProblem(stream_.Problem()));
    return false;
  }
  return true;
}

SdkConnection::Status SdkConnection::Fail(std::string_view reason) {
  // Only the first reason is kept, so a later failure cannot hide the original cause.
  if (closeReason_.empty()) closeReason_ = reason;
  return Status::Close;
}

SdkConnection::Status SdkConnection::Handle(const ControllerSnapshot& snapshot,
                                            bool freshController, std::vector<uint8_t>& replies,
                                            std::vector<LightingRequest>& requests) {
  if (!closeReason_.empty()) return Status::Close;
  for (;;) {
    // A held packet is taken before the stream, so the parked controller-data request keeps its
    // place in the order.
    std::unique_ptr<Packet> packet = std::move(held_);
    if (!packet) {
      std::optional<Packet> next = stream_.Next();
      if (!next) return Status::Drained;
      packet = std::make_unique<Packet>(std::move(*next));
    }
    // With freshController true, the held request passes here and is answered from the snapshot
    // given.
    if (packet->header.id == packet_id::kRequestControllerData && !freshController) {
      held_ = std::move(packet);
      return Status::NeedsFreshController;
    }
    if (HandleOne(*packet, snapshot, replies, requests) == Status::Close) return Status::Close;
  }
}

SdkConnection::Status SdkConnection::HandleOne(const Packet& packet,
                                               const ControllerSnapshot& snapshot,
                                               std::vector<uint8_t>& replies,
                                               std::vector<LightingRequest>& requests) {
  const PacketHeader& header = packet.header;
  const std::span<const uint8_t> payload = packet.payload;
  // At most one controller is ever offered, so the count is 1 or 0.
  const uint32_t count = snapshot.present ? 1 : 0;
  if (IsControllerCall(header.id) || header.id == packet_id::kRequestControllerData) {
    // With a single controller, only device index 0 is valid.
    if (header.deviceIndex >= 1) return Fail("device index out of range");
    if (!snapshot.present) {
      // The keyboard left after the client last counted; its calls change nothing until it has
      // read the list again, which the device-list packet tells it to.
      if (header.id == packet_id::kRequestControllerData) return Fail("no controller to describe");
      // The other controller calls are dropped before decoding, so their payloads are never
      // checked.
      return Status::Drained;
    }
  }
  const ControllerDescription& controller = snapshot.controller;
  // Both branches return Status: refusals go through Fail, and accepted updates are queued as Leds
  // requests.
  auto takeLeds = [&](Decoded<LedUpdate> decoded) {
    if (!decoded.ok()) return Fail(decoded.failure);
    requests.push_back({LightingRequest::Kind::Leds, std::move(decoded.request), {}});
    return Status::Drained;
  };
  switch (header.id) {
    case packet_id::kRequestControllerCount:
      ReplyU32(replies, header.deviceIndex, header.id, count);
      return Status::Drained;
    case packet_id::kRequestProtocolVersion: {
      ByteReader reader(payload);
      const uint32_t clientHighest = reader.U32();
      if (!reader.AtEnd()) return Fail("protocol version request size");
      // NegotiatedVersion combines the client's highest version with the server's, but the reply
      // states the server's own version regardless.
      version_ = NegotiatedVersion(clientHighest);
      ReplyU32(replies, header.deviceIndex, header.id, kServerProtocolVersion);
      return Status::Drained;
    }
    case packet_id::kRequestControllerData: {
      // The client names the version it parses with; none at protocol 0.
      uint32_t version = 0;
      // An empty payload means a protocol 0 client; otherwise exactly one u32 is allowed.
      if (!payload.empty()) {
        ByteReader reader(payload);
        version = reader.U32();
        if (!reader.AtEnd()) return Fail("controller data request size");
      }
      Reply(replies, header.deviceIndex, header.id,
            EncodeControllerData(controller, std::min(version, kServerProtocolVersion)));
      return Status::Drained;
    }
    case packet_id::kSetClientName: {
      // Names are cut at 256 bytes, and anything from the first NUL on is dropped, so "kb\0"
      // becomes "kb".
      const std::size_t length = std::min(payload.size(), kMaxClientName);
      clientName_.assign(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(length));
      clientName_.erase(std::find(clientName_.begin(), clientName_.end(), '\0'), clientName_.end());
      return Status::Drained;
    }
    case packet_id::kRequestProfileList:
    case packet_id::kRequestPluginList:
      // Clients wait for these answers; this server has neither profiles nor plugins to offer.
      ReplyEmptyList(replies, header.deviceIndex, header.id);
      return Status::Drained;
    case packet_id::kUpdateLeds:
      return takeLeds(DecodeUpdateLeds(payload, controller));
    case packet_id::kUpdateZoneLeds:
      return takeLeds(DecodeUpdateZoneLeds(payload, controller));
    case packet_id::kUpdateSingleLed:
      return takeLeds(DecodeUpdateSingleLed(payload, controller));
    case packet_id::kUpdateMode:
    case packet_id::kSaveMode: {
      Decoded<ModeUpdate> decoded =
          DecodeModeUpdate(payload, version_, header.id == packet_id::kSaveMode, controller);
      if (!decoded.ok()) return Fail(decoded.failure);
      requests.push_back({LightingRequest::Kind::Mode, {}, std::move(decoded.request)});
      return Status::Drained;
    }
    case packet_id::kSetCustomMode:
      // Any payload this packet carries is ignored.
      requests.push_back({LightingRequest::Kind::CustomMode, {}, {}});
      return Status::Drained;
    default:
      // Profiles, rescans, zone sizes, segments, plugin calls and ids of later versions: nothing
      // here to do, and none of them waits for an answer.
      return Status::Drained;
  }
}

std::vector<uint8_t> DeviceListUpdatedPacket() {
  // Device index 0 and an empty payload; the packet carries nothing beyond its id.
  return EncodePacket(0, packet_id::kDeviceListUpdated, {});
}

}  // namespace tarsel::rgbsdk
