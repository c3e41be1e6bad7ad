/*
 * Drives UsbRequests, which answers ep0 control setups and takes OUT data for a ServedKeyboard,
 * checking what reaches the keyboard and what goes back. The fixture logs every report the
 * keyboard records and builds setup packets the way usbhid and hidraw send them. A set request is
 * answered TakeData and then has its data stage passed to Data; a get is answered with Reply,
 * Stall or Ignore. Events and pages the keyboard produces are drained with TakeEvent and TakePage.
 */
#include "usb_requests.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "usb_descriptors.h"

namespace tarsel::usbsim {
namespace {

using Bytes = std::vector<uint8_t>;
using Kind = ControlAnswer::Kind;

// One entry of the keyboard's report log; the defaulted == lets whole logs be compared, and
// PrintTo makes gtest print a mismatch as kind and bytes.
struct Logged {
  std::string kind;
  Bytes bytes;
  bool operator==(const Logged&) const = default;
  friend void PrintTo(const Logged& logged, std::ostream* out) {
    *out << logged.kind << " " << ::testing::PrintToString(logged.bytes);
  }
};

Bytes ToBytes(const FeatureReport& report) {
  return Bytes(report.begin(), report.end());
}

FeatureReport Feature(uint8_t command, uint8_t p1 = 0, uint8_t p2 = 0, uint8_t p3 = 0) {
  FeatureReport report{0, command, p1, p2, p3, 0, 0, 0, 0};
  report[8] = FeatureCheckByte(report);
  return report;
}

// The bytes of a feature report after the id, as the host sends them on ep0.
Bytes Wire(const FeatureReport& report) {
  return Bytes(report.begin() + 1, report.end());
}

// SetupPacket packets as usbhid and hidraw send them.
SetupPacket GetReport(uint8_t reportType, uint8_t interfaceNumber, uint16_t length) {
  // In the class requests, the report type goes in the high byte of wValue and the low byte, the
  // report id, stays 0; type 3 is a feature, 2 an output, 1 an input report.
  return {0xA1, 0x01, static_cast<uint16_t>(reportType << 8), interfaceNumber, length};
}
SetupPacket SetReport(uint8_t reportType, uint8_t interfaceNumber, uint16_t length) {
  return {0x21, 0x09, static_cast<uint16_t>(reportType << 8), interfaceNumber, length};
}
SetupPacket GetDescriptor(uint8_t type, uint8_t interfaceNumber, uint16_t length) {
  return {0x81, 0x06, static_cast<uint16_t>(type << 8), interfaceNumber, length};
}

class UsbRequestsTest : public ::testing::Test {
 protected:
  // log_ is declared before keyboard_, so it already exists when the keyboard's log callback first
  // runs; requests_ is declared after, so the keyboard it refers to is built first.
  explicit UsbRequestsTest(ServeOptions options = {})
      : keyboard_(options,
                  [this](std::string_view kind, std::span<const uint8_t> report) {
                    log_.push_back({std::string(kind), Bytes(report.begin(), report.end())});
                  }),
        requests_(keyboard_) {}

  // A set-feature on the command interface, data stage included.
  void SetFeature(const FeatureReport& report) {
    // The 8-byte length is the feature report without its id byte.
    const SetupPacket setup = SetReport(3, kCommandInterface, 8);
    ASSERT_EQ(requests_.Answer(setup).kind, Kind::TakeData);
    requests_.Data(setup, Wire(report));
  }
  ControlAnswer GetFeature() { return requests_.Answer(GetReport(3, kCommandInterface, 8)); }

  std::vector<Bytes> Events() {
    std::vector<Bytes> events;
    while (auto event = keyboard_.TakeEvent()) events.push_back(*event);
    return events;
  }

  std::vector<Logged> log_;
  ServedKeyboard keyboard_;
  UsbRequests requests_;
};

TEST_F(UsbRequestsTest, DescriptorsAreAnsweredPerInterfaceAndCutToTheAskedLength) {
  for (uint8_t number = 0; number < kInterfaceCount; ++number) {
    const std::span<const uint8_t> report = ReportDescriptor(number);
    const ControlAnswer whole = requests_.Answer(GetDescriptor(0x22, number, 4096));
    EXPECT_EQ(whole.kind, Kind::Reply);
    EXPECT_EQ(whole.data, Bytes(report.begin(), report.end()));
    // A request for 5 bytes receives only the first 5 bytes of the report descriptor.
    EXPECT_EQ(requests_.Answer(GetDescriptor(0x22, number, 5)).data,
              Bytes(report.begin(), report.begin() + 5));
    EXPECT_EQ(requests_.Answer(GetDescriptor(0x21, number, 9)).data, HidDescriptor(number));
  }
  EXPECT_TRUE(log_.empty()) << "enumeration is no report of the keyboard";
}

TEST_F(UsbRequestsTest, FeatureReportsReachTheKeyboardWithTheirIdPutBack) {
  SetFeature(Feature(0x80));  // firmware version
  const ControlAnswer reply = GetFeature();
  ASSERT_EQ(reply.kind, Kind::Reply);
  ASSERT_TRUE(reply.featureReply);
  EXPECT_EQ((*reply.featureReply)[0], 0);
  EXPECT_EQ((*reply.featureReply)[1], 0x80);
  EXPECT_EQ(reply.data, Wire(*reply.featureReply)) << "8 bytes, without the id";
  // The reply is handed back as sent before the next request.
  keyboard_.ReplySent(*reply.featureReply);

  SetFeature(Feature(0x09, 1));  // game mode on: stored and acknowledged
  EXPECT_EQ(keyboard_.Model().State().gameMode, 1);
  EXPECT_EQ(Events(), (std::vector<Bytes>{{4, 4, 0, 0}}));

  // The get is logged with the id restored: 9 bytes, like the sets.
  EXPECT_EQ(log_, (std::vector<Logged>{{"feature-set", ToBytes(Feature(0x80))},
                                       {"feature-get", ToBytes(*reply.featureReply)},
                                       {"feature-set", ToBytes(Feature(0x09, 1))}}));
}

TEST_F(UsbRequestsTest, PagesComeInOnTheOutEndpointOrAsOutputReportsAndGoOutWithoutId) {
  // A colour page (8 pages of 64 bytes): four on the interrupt endpoint, four on ep0, as hidraw
  // sends them when an interface has no OUT endpoint.
  SetFeature(Feature(0x12, 0, 2, 8));
  // Command 0x12 with 2 and 8 writes colour page 2 in eight 64-byte pages; page n is filled with
  // 0x40 + n.
  for (int page = 0; page < 8; ++page) {
    const Bytes data(kCommandPacketSize, static_cast<uint8_t>(0x40 + page));
    if (page < 4) {
      requests_.CommandOutput(data);
    } else {
      const SetupPacket setup = SetReport(2, kCommandInterface, kCommandPacketSize);
      ASSERT_EQ(requests_.Answer(setup).kind, Kind::TakeData);
      requests_.Data(setup, data);
    }
    // No event arrives until all eight pages are in.
    EXPECT_EQ(Events().size(), page == 7 ? 1u : 0u) << "acknowledged after the last page";
  }
  EXPECT_EQ(keyboard_.Model().State().colorPages[2][0], 0x40);
  // Byte 511 is the last of page 7 (7 × 64 = 448 to 511), so it holds 0x47.
  EXPECT_EQ(keyboard_.Model().State().colorPages[2][511], 0x47);
  // Nine entries: the feature set, then one page-write per page, each logged with its id byte.
  ASSERT_EQ(log_.size(), 9u);
  EXPECT_EQ(log_[1].kind, "page-write");
  EXPECT_EQ(log_[1].bytes.size(), kPageReportSize);
  EXPECT_EQ(log_[1].bytes[0], 0);

  // Read it back: each page leaves on the IN endpoint as 64 bytes without the id.
  SetFeature(Feature(0x92, 0, 2, 8));
  ASSERT_EQ(GetFeature().kind, Kind::Reply);
  const std::optional<Bytes> page = keyboard_.TakePage();
  ASSERT_TRUE(page);
  // The command interface uses no report ids, so its page loses the leading 0 and leaves as 64
  // bytes of 0x40.
  const Bytes payload = InputReportPayload(ModelInterface::Command, *page);
  EXPECT_EQ(payload, Bytes(kCommandPacketSize, 0x40));
  const Bytes ack = {4, 4, 0, 0};
  EXPECT_EQ(InputReportPayload(ModelInterface::Event, ack), ack) << "numbered: id 4 stays";
}

TEST_F(UsbRequestsTest, WhatTheKeyboardDoesNotKnowIsRefusedOrTakenWithoutEffect) {
  struct Case {
    const char* name;
    SetupPacket setup;
    Kind kind;
  };
  // Requests the keyboard cannot serve are stalled; the keyboard LEDs, idle rate and boot protocol
  // sets are accepted and do nothing, and the idle-rate get is answered.
  const Case cases[] = {
      {"input report asked on ep0", GetReport(1, kCommandInterface, 64), Kind::Stall},
      {"feature of another interface", GetReport(3, kEventInterface, 8), Kind::Stall},
      {"numbered feature", {0xA1, 0x01, 0x0301, kCommandInterface, 8}, Kind::Stall},
      {"interface past the last", GetDescriptor(0x22, 4, 64), Kind::Stall},
      {"device recipient", {0x80, 0x06, 0x2200, 0, 64}, Kind::Stall},
      {"vendor request", {0xC1, 0x01, 0, kCommandInterface, 8}, Kind::Stall},
      {"string descriptor asked of an interface", GetDescriptor(0x03, 0, 64), Kind::Stall},
      {"keyboard LEDs", SetReport(2, kBootKeyboardInterface, 1), Kind::TakeData},
      {"idle rate", {0x21, 0x0A, 0, kEventInterface, 0}, Kind::TakeData},
      {"boot protocol", {0x21, 0x0B, 0, kBootKeyboardInterface, 0}, Kind::TakeData},
      {"idle rate asked", {0xA1, 0x02, 0, kBootKeyboardInterface, 1}, Kind::Reply},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ControlAnswer answer = requests_.Answer(c.setup);
    EXPECT_EQ(answer.kind, c.kind);
    // The data stage is delivered too, to show it changes nothing in the log or the events.
    if (answer.kind == Kind::TakeData) requests_.Data(c.setup, Bytes(c.setup.length, 0x07));
  }
  // A feature report of the wrong length is no command.
  const SetupPacket shortFeature = SetReport(3, kCommandInterface, 7);
  // Seven bytes are one short of a feature report, so nothing is logged or acknowledged.
  requests_.Data(shortFeature, Bytes(7, 0));
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(Events().empty());
}

class StalledUsbRequestsTest : public UsbRequestsTest {
 protected:
  static ServeOptions StallAfterOne() {
    ServeOptions options;
    // A stall count of 1 lets one report be handled in full before the keyboard stops answering.
    options.stallAfter = 1;
    return options;
  }
  StalledUsbRequestsTest() : UsbRequestsTest(StallAfterOne()) {}
};

TEST_F(StalledUsbRequestsTest, AStalledKeyboardLeavesFeatureRequestsUnanswered) {
  SetFeature(Feature(0x09, 1));  // handled in full, its acknowledgement included
  EXPECT_EQ(Events(), (std::vector<Bytes>{{4, 4, 0, 0}}));
  SetFeature(Feature(0x80));  // logged, not acted on
  // Ignore, not Stall: a stalled keyboard gives the host no answer at all.
  EXPECT_EQ(GetFeature().kind, Kind::Ignore);
  EXPECT_EQ(requests_.Answer(GetDescriptor(0x22, kCommandInterface, 64)).kind, Kind::Reply)
      << "enumeration is the kernel's, not the firmware's";
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_EQ(log_[1].kind, "feature-set");
}

}  // namespace
}  // namespace tarsel::usbsim
