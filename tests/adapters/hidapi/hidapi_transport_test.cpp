// The HID transport: on whatever machine runs the tests (there may be no keyboard at all), and
// over fake hidraw nodes that deliver what a keyboard's nodes deliver.
#include "hidapi_transport.h"

#include <gtest/gtest.h>

#include <vector>

#include "adapters/hidapi/fake_hid_nodes.h"
#include "interface_path.h"

namespace tarsel {
namespace {

using testing::Bytes;
using testing::FakeHidNodes;
using testing::FakeNodeSetup;
using testing::FakeNodeState;

TEST(HidapiTransport, ListsOnlyPathsItCanOpenAgain) {
  HidapiTransport transport;
  const std::vector<HidInterfaceInfo> interfaces = transport.Enumerate();
  if (interfaces.empty()) GTEST_SKIP() << "no HID device this user may open on this machine";
  for (const HidInterfaceInfo& info : interfaces) {
    EXPECT_TRUE(ParseInterfacePath(info.path).has_value()) << info.path;
  }
}

TEST(HidapiTransport, RefusesPathsThatAreNotHidrawNodes) {
  HidapiTransport transport;
  EXPECT_EQ(transport.Open("/dev/null"), nullptr);
  EXPECT_EQ(transport.Open("/dev/hidraw4096#mi_03"), nullptr);  // no such node
}

// The command interface: one vendor collection without report ids, 64-byte input and output
// reports and an 8-byte feature report.
const Bytes kCommandDescriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF,
                                  0x00, 0x75, 0x08, 0x95, 0x40, 0x09, 0x02, 0x81, 0x02, 0x09, 0x03,
                                  0x91, 0x02, 0x95, 0x08, 0x09, 0x04, 0xB1, 0x02, 0xC0};

// Four top-level collections with report ids 1, 2, 3 and 4, input reports in each.
Bytes NumberedCollections(std::initializer_list<uint8_t> ids) {
  Bytes descriptor;
  for (uint8_t id : ids) {
    const Bytes collection = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, id,
                              0x75, 0x08, 0x95, 0x03, 0x09, 0x02, 0x81, 0x02, 0xC0};
    descriptor.insert(descriptor.end(), collection.begin(), collection.end());
  }
  return descriptor;
}
const Bytes kEventInFourth = NumberedCollections({1, 2, 3, 4});
const Bytes kIdFourFirst = NumberedCollections({4, 5});

constexpr uint16_t kVendor = 0x04D9;
constexpr uint16_t kProduct = 0xA1DD;

FakeNodeSetup Node(int number, int interfaceNumber, std::optional<Bytes> sysfs,
                   std::optional<Bytes> fromNode = std::nullopt) {
  return {{"/dev/hidraw" + std::to_string(number), kVendor, kProduct, interfaceNumber},
          std::move(sysfs),
          std::move(fromNode)};
}

std::vector<std::string> Paths(HidapiTransport& transport) {
  std::vector<std::string> paths;
  for (const HidInterfaceInfo& info : transport.Enumerate()) paths.push_back(info.path);
  return paths;
}

// What ReadReport hands the link, from a buffer of the link's size preset with garbage.
struct Read {
  HidStatus status = HidStatus::Failed;
  Bytes report;
};
Read ReadOne(HidDevice& device, std::size_t bufferSize) {
  Bytes buffer(bufferSize, 0xEE);
  std::size_t bytesRead = 0;
  Read read;
  // Generous: the fake nodes never wait, so only a read that finds nothing takes this long.
  read.status = device.ReadReport(buffer, std::chrono::milliseconds(500), bytesRead);
  if (read.status == HidStatus::Ok) read.report.assign(buffer.begin(), buffer.begin() + bytesRead);
  return read;
}

TEST(HidapiTransport, MarksTheNodeWhoseFourthCollectionCarriesReportIdFour) {
  struct Case {
    const char* name;
    std::vector<FakeNodeSetup> nodes;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"a node with id 4 in its first collection is passed over",
       {Node(1, 1, kIdFourFirst), Node(2, 2, kEventInFourth), Node(3, 3, kCommandDescriptor)},
       {"/dev/hidraw1#mi_01", "/dev/hidraw2#mi_02&col04", "/dev/hidraw3#mi_03"}},
      {"without such a node, any collection with input id 4 is taken",
       {Node(1, 1, kIdFourFirst), Node(3, 3, kCommandDescriptor)},
       {"/dev/hidraw1#mi_01&col04", "/dev/hidraw3#mi_03"}},
      {"sysfs unreadable: the node is asked",
       {Node(2, 2, std::nullopt, kEventInFourth), Node(3, 3, std::nullopt, kCommandDescriptor)},
       {"/dev/hidraw2#mi_02&col04", "/dev/hidraw3#mi_03"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HidapiTransport transport(std::make_unique<FakeHidNodes>(c.nodes));
    EXPECT_EQ(Paths(transport), c.paths);
  }
}

// A report descriptor nobody can read: the command interface is taken as unnumbered, so its
// pages reach the link as report id 0 followed by the 64 bytes.
TEST(HidapiTransport, ACommandInterfaceWithoutReadableDescriptorIsUnnumbered) {
  auto nodes = std::make_unique<FakeHidNodes>(std::vector{Node(3, 3, std::nullopt)});
  FakeHidNodes& fake = *nodes;
  HidapiTransport transport(std::move(nodes));
  const auto device = transport.OpenFor("/dev/hidraw3#mi_03", HidRole::Command);
  ASSERT_NE(device, nullptr);
  Bytes page(64);
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i + 1);
  fake.State("/dev/hidraw3")->input.push_back(page);

  const Read read = ReadOne(*device, 65);
  ASSERT_EQ(read.status, HidStatus::Ok);
  Bytes expected = {0};
  expected.insert(expected.end(), page.begin(), page.end());
  EXPECT_EQ(read.report, expected);
}

// hidraw may deliver a report shorter than the interface's report size; the page is what came,
// zero-filled.
TEST(HidapiTransport, AShortPageOnTheCommandInterfaceIsZeroFilled) {
  auto nodes = std::make_unique<FakeHidNodes>(std::vector{Node(3, 3, kCommandDescriptor)});
  FakeHidNodes& fake = *nodes;
  HidapiTransport transport(std::move(nodes));
  const auto device = transport.OpenFor("/dev/hidraw3#mi_03", HidRole::Command);
  ASSERT_NE(device, nullptr);
  for (std::size_t length : {std::size_t{1}, std::size_t{10}, std::size_t{63}}) {
    SCOPED_TRACE(length);
    fake.State("/dev/hidraw3")->input.push_back(Bytes(length, 0x5A));
    const Read read = ReadOne(*device, 65);
    ASSERT_EQ(read.status, HidStatus::Ok);
    Bytes expected(65, 0);
    std::fill_n(expected.begin() + 1, length, 0x5A);
    EXPECT_EQ(read.report, expected);
  }
}

// Pages of an earlier read that came too late must not become the first pages of the next one.
TEST(HidapiTransport, PagesLeftFromAnEarlierReadAreDroppedBeforeTheNextCommand) {
  auto nodes = std::make_unique<FakeHidNodes>(std::vector{Node(3, 3, kCommandDescriptor)});
  const std::shared_ptr<FakeNodeState> state = nodes->State("/dev/hidraw3");
  HidapiTransport transport(std::move(nodes));
  const auto device = transport.OpenFor("/dev/hidraw3#mi_03", HidRole::Command);
  ASSERT_NE(device, nullptr);
  state->input = {Bytes(64, 0x01), Bytes(64, 0x02)};  // late pages of a read that timed out
  state->onFeature = [](FakeNodeState& node, std::span<const uint8_t>) {
    node.input.push_back(Bytes(64, 0x33));  // the keyboard answers the new command
  };

  const Bytes readCommand = {0x00, 0x82, 0, 0, 0, 0, 0, 0, 0x7D};
  ASSERT_EQ(device->SendFeatureReport(readCommand), HidStatus::Ok);
  const Read read = ReadOne(*device, 65);
  ASSERT_EQ(read.status, HidStatus::Ok);
  ASSERT_EQ(read.report.size(), 65u);
  EXPECT_EQ(read.report[1], 0x33);
}

// Which reports pass follows what the interface was opened for, not the markers in its path.
TEST(HidapiTransport, FramingFollowsTheRoleTheInterfaceIsOpenedFor) {
  struct Case {
    const char* name;
    std::string path;
    HidRole role;
    bool otherIdPasses;  // an input report with id 1
  };
  const Case cases[] = {
      {"marked node opened as command interface", "/dev/hidraw2#mi_03&col04", HidRole::Command,
       true},
      {"unmarked node opened as event interface", "/dev/hidraw2#mi_03", HidRole::Event, false},
      {"marked node opened as event interface", "/dev/hidraw2#mi_03&col04", HidRole::Event, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto nodes = std::make_unique<FakeHidNodes>(std::vector{Node(2, 3, kEventInFourth)});
    const std::shared_ptr<FakeNodeState> state = nodes->State("/dev/hidraw2");
    HidapiTransport transport(std::move(nodes));
    const auto device = transport.OpenFor(c.path, c.role);
    ASSERT_NE(device, nullptr);
    state->input = {{0x01, 0xAA, 0xBB, 0xCC}, {0x04, 0x04, 0x00, 0x00}};
    const Read first = ReadOne(*device, 4);
    ASSERT_EQ(first.status, HidStatus::Ok);
    EXPECT_EQ(first.report[0], c.otherIdPasses ? 0x01 : 0x04);
  }
}

}  // namespace
}  // namespace tarsel
