/*
 * Checks that EncodePacket lays out a packet and that PacketStream cuts packets back out of the
 * bytes. EncodePacket writes a 16-byte header of the magic "ORGB" and three little-endian 32-bit
 * fields (device, id, payload size), then the payload. A PacketStream is built with a bound on
 * payload size and fed slices of any length, and Next hands out each packet once all of its bytes
 * have come. After a bad header the stream reports a StreamProblem and takes nothing more.
 */
#include "rgbsdk/packet.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarsel::rgbsdk {
namespace {

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> list) {
  return std::vector<uint8_t>(list);
}

TEST(PacketTest, EncodesHeaderLittleEndianBeforeThePayload) {
  const std::vector<uint8_t> payload = {0xAA, 0xBB};
  // Traced: device 0x01020304 gives 4, 3, 2, 1; id 1050 is 0x041A, which gives 0x1A, 0x04, 0, 0;
  // the size 2 gives 2, 0, 0, 0.
  EXPECT_EQ(EncodePacket(0x01020304, 1050, payload),
            Bytes({'O', 'R', 'G', 'B', 4, 3, 2, 1, 0x1A, 0x04, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB}));
}

TEST(PacketTest, StreamCutsPacketsHoweverTheBytesArrive) {
  std::vector<uint8_t> wire = EncodePacket(0, 40, Bytes({5, 0, 0, 0}));
  const std::vector<uint8_t> second = EncodePacket(0, 0, {});
  wire.insert(wire.end(), second.begin(), second.end());
  // Byte by byte, and all at once: the same two packets.
  for (std::size_t chunk : {std::size_t{1}, wire.size()}) {
    // A bound of 100 is far above the 4-byte payload, so only the framing is under test here.
    PacketStream stream(100);
    std::vector<Packet> packets;
    for (std::size_t at = 0; at < wire.size(); at += chunk) {
      const std::size_t n = std::min(chunk, wire.size() - at);
      ASSERT_TRUE(stream.Feed(std::span(wire).subspan(at, n)));
      while (auto packet = stream.Next()) packets.push_back(std::move(*packet));
      // The first packet is 16 header bytes plus 4 payload bytes, so after exactly 20 bytes the
      // stream sits between packets and is not mid-packet. With the whole wire as one chunk, at +
      // n reaches the end and the check is skipped.
      if (at + n < wire.size() && at + n != 20) {
        EXPECT_TRUE(stream.MidPacket()) << at;
      }
    }
    ASSERT_EQ(packets.size(), 2u) << chunk;
    EXPECT_EQ(packets[0].header.id, 40u);
    EXPECT_EQ(packets[0].payload, Bytes({5, 0, 0, 0}));
    EXPECT_EQ(packets[1].header.id, 0u);
    EXPECT_TRUE(packets[1].payload.empty());
    // Once both packets have been taken, no partial bytes are left behind.
    EXPECT_FALSE(stream.MidPacket());
  }
}

TEST(PacketTest, StreamRefusesBadHeadersForGood) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    StreamProblem problem;
  };
  // A payload of 101 bytes is one past the stream's bound of 100.
  std::vector<uint8_t> tooLarge = EncodePacket(0, 1050, std::vector<uint8_t>(101));
  const std::vector<Case> cases = {
      {"wrong magic", Bytes({'O', 'R', 'G', 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
       StreamProblem::WrongMagic},
      {"lower-case magic", Bytes({'o', 'r', 'g', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
       StreamProblem::WrongMagic},
      {"payload past the bound", tooLarge, StreamProblem::PayloadTooLarge},
      {"size field of 4 GiB",
       Bytes({'O', 'R', 'G', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
       StreamProblem::PayloadTooLarge},
  };
  // Each case gets a fresh stream, because a refusal is permanent.
  for (const Case& c : cases) {
    PacketStream stream(100);
    EXPECT_FALSE(stream.Feed(c.bytes)) << c.name;
    EXPECT_EQ(stream.Problem(), c.problem) << c.name;
    EXPECT_FALSE(stream.Next().has_value()) << c.name;
    // Whatever follows is not taken either: the stream has lost its framing.
    EXPECT_FALSE(stream.Feed(EncodePacket(0, 0, {}))) << c.name;
  }
}

// The bound is inclusive: a payload of exactly 100 bytes passes the bound of 100, while 101 fails
// above.
TEST(PacketTest, PayloadOfExactlyTheBoundIsTaken) {
  PacketStream stream(100);
  ASSERT_TRUE(stream.Feed(EncodePacket(0, 1050, std::vector<uint8_t>(100, 7))));
  const auto packet = stream.Next();
  ASSERT_TRUE(packet.has_value());
  EXPECT_EQ(packet->payload.size(), 100u);
}

}  // namespace
}  // namespace tarsel::rgbsdk
