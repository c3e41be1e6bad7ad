/*
 * Checks the descriptors the USB simulator presents. Fake hidraw nodes built from ReportDescriptor
 * are fed to the real HidapiTransport to confirm it finds the command and event interfaces and
 * frames their reports correctly, and the FunctionFS descriptor block from FunctionFsDescriptors
 * is walked byte by byte to confirm its header, its lengths and the interfaces and endpoints it
 * lists at both speeds.
 */
#include "usb_descriptors.h"

#include <gtest/gtest.h>

#include <linux/usb/functionfs.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "adapters/hidapi/fake_hid_nodes.h"
#include "device/feature_report.h"
#include "hidapi_transport.h"
#include "input_report_framing.h"
#include "report_descriptor.h"

namespace tarsel::usbsim {
namespace {

using testing::Bytes;
using testing::FakeHidNodes;
using testing::FakeNodeSetup;

// Reads four bytes little-endian: 10 00 00 00 gives 16. The top byte is widened first so shifting
// it by 24 cannot overflow a signed int.
uint32_t Le32(const Bytes& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

Bytes AsBytes(std::span<const uint8_t> span) {
  return {span.begin(), span.end()};
}

// The nodes usbhid makes of the device: one hidraw node per interface, the interface's report
// descriptor in sysfs.
std::vector<FakeNodeSetup> NodesOfTheDevice() {
  std::vector<FakeNodeSetup> nodes;
  // Node N is /dev/hidrawN with interface number N, so the paths found below name the interface
  // they came from.
  for (uint8_t number = 0; number < kInterfaceCount; ++number) {
    FakeNodeSetup node;
    node.info = {"/dev/hidraw" + std::to_string(number), kKeyboardVendorId, kKeyboardProductId,
                 number};
    node.sysfsDescriptor = AsBytes(ReportDescriptor(number));
    nodes.push_back(node);
  }
  return nodes;
}

TEST(UsbDescriptors, TheHidapiAdapterFindsTheCommandAndEventInterfaces) {
  HidapiTransport transport(std::make_unique<FakeHidNodes>(NodesOfTheDevice()));
  std::vector<std::string> command, event;
  for (const HidInterfaceInfo& info : transport.Enumerate()) {
    if (info.path.find(kCommandInterfaceMarker) != std::string::npos) command.push_back(info.path);
    if (info.path.find(kEventInterfaceMarker) != std::string::npos) event.push_back(info.path);
  }
  EXPECT_EQ(command, std::vector<std::string>{"/dev/hidraw3#mi_03"});
  // The event interface is the fourth collection of interface 1, marked by "&col04" after "mi_01".
  EXPECT_EQ(event, std::vector<std::string>{"/dev/hidraw1#mi_01&col04"});

  // Pages and features travel without a report id; events carry id 4.
  const ReportDescriptorInfo commandInfo =
      ParseReportDescriptor(ReportDescriptor(kCommandInterface));
  EXPECT_FALSE(commandInfo.usesReportIds);
  EXPECT_FALSE(commandInfo.truncated);
  const ReportDescriptorInfo eventInfo = ParseReportDescriptor(ReportDescriptor(kEventInterface));
  EXPECT_EQ(eventInfo.collections.size(), 4u);
  EXPECT_TRUE(eventInfo.FourthCollectionHasInputReportId(4));
  EXPECT_TRUE(InputReportFraming::For(eventInfo, HidRole::Event).eventOnly);
}

// What FunctionFS checks before it takes the block (a refused block leaves the simulator without
// a device): lengths that add up, one set of interfaces per speed, and the same endpoint
// addresses in the same order at both speeds.
TEST(UsbDescriptors, TheFunctionFsBlockHoldsEveryInterfaceAtBothSpeeds) {
  const Bytes block = FunctionFsDescriptors();
  // The header is five 32-bit words: magic, total length, flags, full-speed count and high-speed
  // count.
  ASSERT_GE(block.size(), 20u);
  EXPECT_EQ(Le32(block, 0), uint32_t{FUNCTIONFS_DESCRIPTORS_MAGIC_V2});
  EXPECT_EQ(Le32(block, 4), block.size());
  EXPECT_EQ(Le32(block, 8), uint32_t{FUNCTIONFS_HAS_FS_DESC | FUNCTIONFS_HAS_HS_DESC});

  struct Speed {
    std::vector<uint8_t> interfaces;
    std::vector<uint8_t> endpointAddresses;
    std::map<uint8_t, uint8_t> interfaceClass;
  };
  Speed speeds[2];
  // Descriptors start right after the header; at keeps running across both speeds, since the
  // high-speed list follows the full-speed one.
  std::size_t at = 20;
  for (int speed = 0; speed < 2; ++speed) {
    const uint32_t count = Le32(block, 12 + 4 * speed);
    // 0xFF stands for no interface seen yet; a HID descriptor before any interface would look up
    // ReportDescriptor(0xFF).
    uint8_t current = 0xFF;
    for (uint32_t i = 0; i < count; ++i) {
      ASSERT_LT(at + 1, block.size());
      const uint8_t length = block[at];
      const uint8_t type = block[at + 1];
      ASSERT_LE(at + length, block.size());
      // Each descriptor starts with its length and type; the interface number is at offset 2 and
      // its class at 5.
      if (type == 0x04) {  // interface
        ASSERT_EQ(length, 9);
        current = block[at + 2];
        speeds[speed].interfaces.push_back(current);
        speeds[speed].interfaceClass[current] = block[at + 5];
      } else if (type == 0x21) {  // HID
        ASSERT_EQ(length, 9);
        // Bytes 7 and 8 of the HID descriptor give the report descriptor's length, which must
        // match what is actually served for that interface.
        EXPECT_EQ(block[at + 7] | block[at + 8] << 8, ReportDescriptor(current).size());
      } else if (type == 0x05) {  // endpoint
        ASSERT_EQ(length, 7);
        speeds[speed].endpointAddresses.push_back(block[at + 2]);
        EXPECT_EQ(block[at + 3], 0x03) << "interrupt";
        // Bytes 4 and 5 hold the maximum packet size; the limit checked is 64.
        EXPECT_LE(block[at + 4] | block[at + 5] << 8, 64);
      } else {
        ADD_FAILURE() << "unexpected descriptor type " << int{type};
      }
      at += length;
    }
  }
  // Ending exactly at the block's size means the counts and lengths account for every byte.
  EXPECT_EQ(at, block.size());
  EXPECT_EQ(speeds[0].interfaces, (std::vector<uint8_t>{0, 1, 2, 3}));
  EXPECT_EQ(speeds[1].interfaces, speeds[0].interfaces);
  for (const auto& [number, interfaceClass] : speeds[0].interfaceClass) {
    EXPECT_EQ(interfaceClass, 3) << "HID, interface " << int{number};
  }
  // Four IN endpoints with the high bit set, then one OUT endpoint.
  EXPECT_EQ(speeds[0].endpointAddresses,
            (std::vector<uint8_t>{0x81, 0x82, 0x83, 0x84, 0x05}));  // ep1 .. ep5
  EXPECT_EQ(speeds[1].endpointAddresses, speeds[0].endpointAddresses);

  const Bytes strings = FunctionFsStrings();
  EXPECT_EQ(Le32(strings, 0), uint32_t{FUNCTIONFS_STRINGS_MAGIC});
  EXPECT_EQ(Le32(strings, 4), strings.size());
}

}  // namespace
}  // namespace tarsel::usbsim
