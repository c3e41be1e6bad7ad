/*
 * Drives SdkService through its settings file: Set writes one key and calls Reload, as the
 * program's file watch would, and the tests check whether the TCP server listens, on which port,
 * what the status file says and which balloons were shown. One test turns the server on, moves it
 * to another port and turns it off; the other holds the port with a second server and checks that
 * the failure is told once and retried on each later edit.
 */
#include "sdkserver/sdk_service.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/system_clock.h"
#include "rgbsdk/sdk_server_settings.h"
#include "rgbsdk/sdk_server_status.h"
#include "support/fake_keyboard_owner.h"
#include "support/sdk_test_client.h"
#include "support/temp_folder.h"

namespace tarsel {
namespace {

// The settings file as the user or tarselctl edits it, read again on each change as the file
// watch makes the program do.
class SdkServiceTest : public ::testing::Test {
 protected:
  SdkServiceTest() {
    SdkServiceHooks hooks;
    // Posted and scheduled tasks are dropped, so every check sees only what Reload or SetOn did
    // before returning.
    hooks.post = [](std::function<void()>) {};
    hooks.schedule = [](std::chrono::milliseconds, std::function<void()>) {};
    // Each balloon is kept as "title: text", so tests can count notices and search their wording.
    hooks.balloon = [this](const std::u16string& title, const std::u16string& text) {
      balloons.push_back(title + u": " + text);
    };
    hooks.settingsFile = settings;
    hooks.statusFile = status;
    service = std::make_unique<SdkService>(owner, clock, hooks);
  }
  void Set(std::string_view key, std::string_view value) {
    ASSERT_TRUE(rgbsdk::WriteSdkServerSetting(settings, key, value).ok());
    service->Reload();
  }
  // Binds port zero on loopback to learn a port the kernel deems free, then closes the socket so
  // the service can take it.
  static uint16_t FreePort() {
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

  testing::TempFolder folder;
  std::filesystem::path settings = folder.path() / "Brenmor.conf";
  std::filesystem::path status = rgbsdk::SdkServerStatusFile(folder.path() / "run");
  testing::FakeKeyboardOwner owner;
  SystemClock clock;
  std::vector<std::u16string> balloons;
  std::unique_ptr<SdkService> service;
};

TEST_F(SdkServiceTest, TheSettingsFileSwitchesTheServerWithoutARestart) {
  service->Reload();
  EXPECT_FALSE(service->Listening());  // off by default
  const uint16_t port = FreePort();
  // The port is written while the server is still off, so turning it on starts it straight on that
  // port.
  Set(rgbsdk::kSdkPortKey, std::to_string(port));
  Set(rgbsdk::kSdkServerKey, "true");
  ASSERT_TRUE(service->Listening());
  EXPECT_EQ(service->Port(), port);
  auto written = rgbsdk::ReadSdkServerStatus(status);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->state, rgbsdk::SdkServerState::Listening);
  EXPECT_EQ(written->port, port);
  testing::SdkTestClient client(port);
  EXPECT_TRUE(client.connected());

  // Another port: the server moves; off: it stops, its clients are closed, the status goes.
  const uint16_t other = FreePort();
  Set(rgbsdk::kSdkPortKey, std::to_string(other));
  EXPECT_EQ(service->Port(), other);
  // Moving the server drops the client connected to the old port.
  EXPECT_TRUE(client.ClosedByServer());
  // An empty result means switching off succeeded; it also writes the off setting back to the
  // file, as the last check reads.
  EXPECT_FALSE(service->SetOn(false).has_value());
  EXPECT_FALSE(service->Listening());
  EXPECT_FALSE(std::filesystem::exists(status));
  EXPECT_FALSE(rgbsdk::ReadSdkServerSettingsFile(settings).enabled);
}

TEST_F(SdkServiceTest, APortInUseIsToldOnceAndNothingElseChanges) {
  testing::FakeKeyboardOwner otherOwner;
  // A second bridge on its own fake owner feeds a server that takes a free port first and holds
  // it.
  SdkLightingBridge otherBridge(
      otherOwner, clock, [](std::function<void()>) {},
      [](std::chrono::milliseconds, std::function<void()>) {},
      [](rgbsdk::ControllerSnapshot, uint64_t) {}, {});
  SdkTcpServerOptions options;
  options.port = 0;
  SdkTcpServer squatter(otherBridge, options);
  ASSERT_EQ(squatter.Start().status, SdkListenStatus::Listening);

  Set(rgbsdk::kSdkPortKey, std::to_string(squatter.Port()));
  Set(rgbsdk::kSdkServerKey, "true");
  EXPECT_FALSE(service->Listening());
  // The setting stays on even though the bind failed, so later reloads keep trying.
  EXPECT_TRUE(service->On());
  ASSERT_EQ(balloons.size(), 1u);
  EXPECT_NE(balloons[0].find(u"is in use by another program"), std::u16string::npos);
  const auto written = rgbsdk::ReadSdkServerStatus(status);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->state, rgbsdk::SdkServerState::PortInUse);
  EXPECT_FALSE(written->message.empty());

  // Edits of the file try again, without telling again.
  Set(rgbsdk::kSdkMaxFramesPerSecondKey, "10");
  // Editing an unrelated key still reloads and retries the bind, but the failure is not told a
  // second time.
  EXPECT_EQ(balloons.size(), 1u);
  // Once the port is free, the next change of the file starts the server.
  squatter.Stop();
  Set(rgbsdk::kSdkMaxFramesPerSecondKey, "12");
  // With the port freed, the retry binds and the server listens, still with only the first
  // balloon.
  EXPECT_TRUE(service->Listening());
  EXPECT_EQ(balloons.size(), 1u);
}

}  // namespace
}  // namespace tarsel
