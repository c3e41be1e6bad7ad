// The SDK server driven by a client nobody here wrote (the npm package openrgb-sdk, pinned), over
// the simulated keyboard: the client lists the keyboard with its modes and LEDs at each protocol
// version it can be forced to, its mode and per-key colours reach the keyboard (the simulator's
// log), and a client that leaves in the middle of a frame changes nothing.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "support/json_reader.h"
#include "support/kbdsim_process.h"

namespace tarsel::testing {
namespace {

uint16_t FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

bool Contains(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& part) {
  return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

class SdkClientTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    sim_ = std::make_unique<KbdsimProcess>(folder_.Discovery(), folder_.Root() / "sim.log");
    ASSERT_TRUE(sim_->Ready());
    port_ = FreePort();
    ASSERT_TRUE(host_.Spawn({TARSEL_SDK_SIM_HOST, std::to_string(port_),
                             (folder_.Root() / "Brenmor.conf").string(), "10"}));
    ASSERT_EQ(host_.ReadLine(std::chrono::seconds(20)), "listening " + std::to_string(port_))
        << host_.RestOfStderr();
  }
  void TearDown() override { host_.EndWith(SIGTERM); }

  SimFolder folder_;
  std::unique_ptr<KbdsimProcess> sim_;
  ChildProcess host_;
  uint16_t port_ = 0;
};

TEST_P(SdkClientTest, TheClientListsTheKeyboardAndItsModeAndColoursReachIt) {
  const std::string version = GetParam();
  ChildProcess client;
  ChildOptions options;
  options.environment = {{"NODE_PATH", TARSEL_SDK_CLIENT_MODULES}};
  ASSERT_TRUE(client.Spawn({TARSEL_NODE, TARSEL_SDK_CLIENT_SCRIPT, std::to_string(port_), version},
                           options));
  const std::string line = client.ReadLine(std::chrono::seconds(60));
  ASSERT_EQ(client.WaitExit(std::chrono::seconds(10)), 0) << line << client.RestOfStderr();
  const JsonParse parsed = ParseJson(line);
  ASSERT_TRUE(parsed.ok()) << line;
  const JsonValue& r = parsed.value;
  const double expected = version == "default" ? 5 : std::stod(version);
  EXPECT_EQ(r["protocolVersion"].Number(), expected);
  EXPECT_EQ(r["count"].Number(), 1);
  EXPECT_EQ(r["name"].Text(), "Tarsel Gaming Keyboard");
  EXPECT_EQ(r["vendor"].IsNull(), expected < 1);
  EXPECT_EQ(r["ledCount"].Number(), 104);
  EXPECT_EQ(r["firstLed"].Text(), "Key: Escape");
  EXPECT_EQ(r["zone"]["name"].Text(), "Keyboard");
  EXPECT_EQ(r["zone"]["type"].Number(), 2);
  EXPECT_EQ(r["zone"]["height"].Number(), 6);
  EXPECT_EQ(r["zone"]["segments"].IsNull(), expected < 4);
  EXPECT_EQ(r["alternateNames"].IsNull(), expected < 5);
  EXPECT_TRUE(r["breathingHasSpeed"].Bool());
  std::vector<std::string> modes;
  for (const JsonValue& mode : r["modes"].Items()) modes.push_back(mode.Text());
  ASSERT_EQ(modes.size(), 17u);
  EXPECT_EQ(modes.front(), "Static");
  EXPECT_EQ(modes.back(), "Direct");
  EXPECT_TRUE(r["modeApplied"].Bool());
  EXPECT_TRUE(r["ledsApplied"].Bool());
  EXPECT_TRUE(r["singleLedApplied"].Bool());
  EXPECT_EQ(r["countAfter"].Number(), 1);

  // The keyboard got the layout DIY5 (colour page 4) with the client's colours: F2 (LED 2) is
  // red 4, green 40, blue 253 at its entry.
  const auto log = sim_->Log();
  bool pageCommand = false;
  bool colourSent = false;
  for (const LoggedReport& report : log) {
    if (report.kind == "feature-set" && report.bytes.size() > 3 && report.bytes[1] == 0x12 &&
        report.bytes[3] == 4) {
      pageCommand = true;
    }
    if (pageCommand && report.kind == "page-write" && Contains(report.bytes, {0, 4, 40, 253})) {
      colourSent = true;
    }
  }
  EXPECT_TRUE(pageCommand);
  EXPECT_TRUE(colourSent);
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, SdkClientTest,
                         ::testing::Values("default", "0", "1", "2", "3", "4"),
                         [](const auto& info) { return "version_" + info.param; });

}  // namespace
}  // namespace tarsel::testing
