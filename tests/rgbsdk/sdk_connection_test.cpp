/*
 * Drives SdkConnection, the server side of one SDK client. Receive takes raw packet bytes. Handle
 * works through the queued packets against a ControllerSnapshot, appends encoded answers to the
 * replies buffer and lighting requests to the requests list, and returns a Status: Drained,
 * NeedsFreshController or Close. Conversation plays the client, and Answers parses the replies
 * back into packets. A refused packet closes the connection for good.
 */
#include "rgbsdk/sdk_connection.h"

#include <gtest/gtest.h>

#include "support/sdk_controller_reader.h"
#include "support/sdk_requests.h"

namespace tarsel::rgbsdk {
namespace {

using testing::U32Payload;
using testing::UpdateLedsPayload;

// One controller with one per-LED mode, one zone and two LEDs, so LED frames must carry exactly
// two colours.
ControllerSnapshot Present() {
  ControllerSnapshot s;
  s.present = true;
  s.controller.name = "Keyboard";
  Mode direct;
  direct.name = "Direct";
  direct.flags = mode_flag::kHasPerLedColor;
  direct.colorMode = static_cast<uint32_t>(ColorMode::PerLed);
  s.controller.modes = {direct};
  Zone zone;
  zone.ledsMin = zone.ledsMax = zone.ledsCount = 2;
  s.controller.zones = {zone};
  s.controller.leds = {{"Key: A", 0}, {"Key: B", 4}};
  s.controller.colors = {0, 0};
  return s;
}

// A client's side: packets out, the server's answers read back.
struct Conversation {
  SdkConnection connection;
  ControllerSnapshot snapshot = Present();
  std::vector<uint8_t> replies;
  std::vector<LightingRequest> requests;

  // fresh defaults to true, so controller-data requests are answered at once rather than held for
  // a new snapshot.
  SdkConnection::Status Send(uint32_t device, uint32_t id, std::span<const uint8_t> payload = {},
                             bool fresh = true) {
    EXPECT_TRUE(connection.Receive(EncodePacket(device, id, payload)));
    return connection.Handle(snapshot, fresh, replies, requests);
  }
  // The answers so far, each packet's header and payload.
  std::vector<Packet> Answers() {
    // The bound of 1 << 20 (1048576 bytes) is only there so large controller-data answers still
    // parse.
    PacketStream stream(1 << 20);
    EXPECT_TRUE(stream.Feed(replies));
    // The buffer is cleared so that each call returns only answers produced since the last one.
    replies.clear();
    std::vector<Packet> packets;
    while (auto p = stream.Next()) packets.push_back(std::move(*p));
    return packets;
  }
};

// Reads the first 32-bit value of a payload, which is where the count and the version answers put
// their number.
uint32_t U32Of(const Packet& p) {
  ByteReader r(p.payload);
  return r.U32();
}

TEST(SdkConnectionTest, BothSidesUseTheLowerVersion) {
  // The agreed version is the lower of the client's and the server's; the case {9, 5} expects 5
  // for a client asking 9.
  for (const auto& [client, agreed] :
       std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {3, 3}, {5, 5}, {9, 5}}) {
    Conversation c;
    EXPECT_EQ(c.connection.Version(), 0u);  // until the client says
    c.Send(0, packet_id::kRequestProtocolVersion, U32Payload(client));
    EXPECT_EQ(c.connection.Version(), agreed) << client;
    const auto answers = c.Answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].header.id, packet_id::kRequestProtocolVersion);
    // The answer carries the server's own version, not the agreed one.
    EXPECT_EQ(U32Of(answers[0]), kServerProtocolVersion);
  }
}

// Five requests get four answers: setting the client name is not answered.
TEST(SdkConnectionTest, CountDataAndTheEmptyListsAreAnswered) {
  Conversation c;
  c.Send(0, packet_id::kRequestControllerCount);
  c.Send(0, packet_id::kRequestControllerData, U32Payload(3));
  c.Send(0, packet_id::kRequestProfileList);
  c.Send(0, packet_id::kRequestPluginList);
  // The name is sent with a trailing zero byte, which ClientName does not keep.
  c.Send(0, packet_id::kSetClientName, std::vector<uint8_t>{'n', 'o', 'd', 'e', 0});
  const auto answers = c.Answers();
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(U32Of(answers[0]), 1u);
  // The controller data is read at version 3, the version the request named.
  const testing::ReadController read = testing::ReadControllerData(answers[1].payload, 3);
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.controller.name, "Keyboard");
  // Both lists are answered with these same six bytes.
  const std::vector<uint8_t> emptyList = {6, 0, 0, 0, 0, 0};
  EXPECT_EQ(answers[2].header.id, packet_id::kRequestProfileList);
  EXPECT_EQ(answers[2].payload, emptyList);
  EXPECT_EQ(answers[3].header.id, packet_id::kRequestPluginList);
  EXPECT_EQ(answers[3].payload, emptyList);
  EXPECT_EQ(c.connection.ClientName(), "node");
}

// The data request is queued ahead of the count, so the answers must come out in that order.
TEST(SdkConnectionTest, ControllerDataWaitsForAFreshSnapshotInOrder) {
  Conversation c;
  ASSERT_TRUE(
      c.connection.Receive(EncodePacket(0, packet_id::kRequestControllerData, U32Payload(5))));
  ASSERT_TRUE(c.connection.Receive(EncodePacket(0, packet_id::kRequestControllerCount, {})));
  // Without a fresh snapshot, Handle stops at the data request and answers nothing, not even the
  // count behind it.
  EXPECT_EQ(c.connection.Handle(c.snapshot, false, c.replies, c.requests),
            SdkConnection::Status::NeedsFreshController);
  EXPECT_TRUE(c.replies.empty());  // the count waits behind the data
  // The data is built from the snapshot given to the later Handle call, so the rename shows up in
  // the answer.
  c.snapshot.controller.name = "Renamed";
  EXPECT_EQ(c.connection.Handle(c.snapshot, true, c.replies, c.requests),
            SdkConnection::Status::Drained);
  const auto answers = c.Answers();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(testing::ReadControllerData(answers[0].payload, 5).controller.name, "Renamed");
  EXPECT_EQ(answers[1].header.id, packet_id::kRequestControllerCount);
}

// Lighting requests come out in arrival order and get no reply.
TEST(SdkConnectionTest, LightingRequestsComeOutInOrder) {
  Conversation c;
  c.Send(0, packet_id::kSetCustomMode);
  c.Send(0, packet_id::kUpdateLeds, UpdateLedsPayload({Rgb(1, 2, 3), Rgb(4, 5, 6)}));
  ASSERT_EQ(c.requests.size(), 2u);
  EXPECT_EQ(c.requests[0].kind, LightingRequest::Kind::CustomMode);
  EXPECT_EQ(c.requests[1].kind, LightingRequest::Kind::Leds);
  EXPECT_EQ(c.requests[1].leds.colors[1], Rgb(4, 5, 6));
  EXPECT_TRUE(c.Answers().empty());  // the protocol answers none of them
}

// Each case is a packet whose device, size or content cannot be served. Closing must add no
// request and no answer.
TEST(SdkConnectionTest, BadPacketsEndTheConversation) {
  struct Case {
    const char* name;
    uint32_t device;
    uint32_t id;
    std::vector<uint8_t> payload;
  };
  const std::vector<Case> cases = {
      {"controller 1 of one", 1, packet_id::kUpdateLeds, UpdateLedsPayload({0, 0})},
      {"data of controller 7", 7, packet_id::kRequestControllerData, U32Payload(5)},
      {"frame of three for two LEDs", 0, packet_id::kUpdateLeds, UpdateLedsPayload({0, 0, 0})},
      {"version request without a version", 0, packet_id::kRequestProtocolVersion, {}},
      {"data request of six bytes", 0, packet_id::kRequestControllerData, std::vector<uint8_t>(6)},
  };
  for (const Case& k : cases) {
    Conversation c;
    EXPECT_EQ(c.Send(k.device, k.id, k.payload), SdkConnection::Status::Close) << k.name;
    EXPECT_FALSE(c.connection.CloseReason().empty()) << k.name;
    EXPECT_TRUE(c.requests.empty()) << k.name;
    // Nothing after it is taken.
    EXPECT_EQ(c.Send(0, packet_id::kRequestControllerCount), SdkConnection::Status::Close)
        << k.name;
    EXPECT_TRUE(c.Answers().empty()) << k.name;
  }
}

// With no keyboard present, the count answer is 0.
TEST(SdkConnectionTest, WithoutAKeyboardTheCountIsZeroAndLateFramesChangeNothing) {
  Conversation c;
  c.snapshot.present = false;
  c.Send(0, packet_id::kRequestControllerCount);
  EXPECT_EQ(U32Of(c.Answers().at(0)), 0u);
  // A frame sent before the client heard that the keyboard left.
  EXPECT_EQ(c.Send(0, packet_id::kUpdateLeds, UpdateLedsPayload({0, 0})),
            SdkConnection::Status::Drained);
  // The late frame is dropped without a request and without closing the connection.
  EXPECT_TRUE(c.requests.empty());
  // Controller data, by contrast, closes the connection when no keyboard is present.
  EXPECT_EQ(c.Send(0, packet_id::kRequestControllerData, U32Payload(5)),
            SdkConnection::Status::Close);
}

// Packets with no handler, including an unknown id carrying 300 bytes, are consumed whole, so the
// count request after them is framed correctly and gets the only answer.
TEST(SdkConnectionTest, PacketsItHasNothingForAreSkippedWhole) {
  Conversation c;
  c.Send(0, packet_id::kSaveProfile, std::vector<uint8_t>{'p', 0});
  c.Send(0, packet_id::kResizeZone, std::vector<uint8_t>(8));
  c.Send(0, 9999, std::vector<uint8_t>(300, 0xEE));
  EXPECT_EQ(c.Send(0, packet_id::kRequestControllerCount), SdkConnection::Status::Drained);
  const auto answers = c.Answers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].header.id, packet_id::kRequestControllerCount);
}

}  // namespace
}  // namespace tarsel::rgbsdk
