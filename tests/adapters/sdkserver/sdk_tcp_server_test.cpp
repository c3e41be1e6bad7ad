/*
 * Tests the SDK TCP server against real sockets: test clients speak the packet protocol, a
 * lighting bridge sits between the server and a fake keyboard owner, and what the owner is given
 * is checked. The fixture plays the UI thread. The bridge's posted tasks and timers are only
 * queued, and they run inside RunUntil, so every wait for a reply must pump that queue. Snapshots
 * the bridge publishes go straight into the server's Publish. The tests cover protocol versions,
 * bad packets, the client cap, user filtering, a client that stops reading, the keyboard going
 * away and coming back, and a port already in use.
 */
#include "sdkserver/sdk_tcp_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "lighting/sdk_lighting_bridge.h"
#include "lighting/sdk_lighting_map.h"
#include "platform/system_clock.h"
#include "rgbsdk/byte_codec.h"
#include "support/fake_keyboard_owner.h"
#include "support/sdk_controller_reader.h"
#include "support/sdk_requests.h"
#include "support/sdk_test_client.h"

namespace tarsel {
namespace {

using namespace std::chrono_literals;
namespace id = rgbsdk::packet_id;
using testing::SdkTestClient;
using testing::U32Payload;

// Reads the leading 32-bit field of a reply, which is where the count and version replies carry
// their answer.
uint32_t U32Of(const rgbsdk::Packet& packet) {
  rgbsdk::ByteReader reader(packet.payload);
  return reader.U32();
}

// The server on its thread, the bridge on this test's thread as the UI thread: posted tasks and
// timers run while the test waits for something.
class SdkTcpServerTest : public ::testing::Test {
 protected:
  void StartServer(SdkTcpServerOptions options = {}) {
    // Port 0 is forced for every test; the bound port is read back through Port().
    options.port = 0;
    // The log sink takes mutex_ because LogHas reads log_ from the test thread.
    options.log = [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      log_.push_back(line);
    };
    // Posted tasks are locked into posted_ because they may arrive from other threads. Timers are
    // kept with their due time and run by RunUntil once that time passes.
    bridge_ = std::make_unique<SdkLightingBridge>(
        owner_, clock_,
        [this](std::function<void()> task) {
          std::lock_guard lock(mutex_);
          posted_.push_back(std::move(task));
        },
        [this](std::chrono::milliseconds delay, std::function<void()> task) {
          timers_.push_back({std::chrono::steady_clock::now() + delay, std::move(task)});
        },
        [this](rgbsdk::ControllerSnapshot snapshot, uint64_t ticket) {
          // server_ is created after the bridge, so this publisher may only fire once the server
          // exists; the first explicit publish comes after Start.
          server_->Publish(std::move(snapshot), ticket);
        },
        SdkLightingBridge::Settings{5, 30});
    server_ = std::make_unique<SdkTcpServer>(*bridge_, std::move(options));
    // Every change of the owner's readiness makes the bridge publish again, which is how clients
    // learn that the keyboard left or came back.
    owner_.WatchReady([this](bool) { bridge_->PublishNow(); });
    // A fatal failure here returns only from StartServer, not from the test.
    ASSERT_EQ(server_->Start().status, SdkListenStatus::Listening);
    // The first publish gives the server one controller before any client asks.
    bridge_->PublishNow();
  }
  void TearDown() override {
    // Tests that restart the server have already called Stop, so this call also runs on a server
    // that is stopped.
    if (server_) server_->Stop();
  }

  // Runs the UI thread's tasks until done() or the time is up.
  template <typename Done>
  bool RunUntil(Done done, std::chrono::milliseconds bound = 5s) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done() && std::chrono::steady_clock::now() < end) {
      std::deque<std::function<void()>> tasks;
      {
        std::lock_guard lock(mutex_);
        // The queue is swapped out under the lock so that tasks can post more without deadlocking;
        // anything they post runs in the next round.
        tasks.swap(posted_);
      }
      for (auto& task : tasks) task();
      for (std::size_t i = 0; i < timers_.size();) {
        if (timers_[i].first <= std::chrono::steady_clock::now()) {
          // The task is moved out and erased before it runs, so a task that adds a timer does not
          // disturb this scan; i is not advanced because the next entry has moved into slot i.
          auto task = std::move(timers_[i].second);
          timers_.erase(timers_.begin() + static_cast<std::ptrdiff_t>(i));
          task();
        } else {
          ++i;
        }
      }
      std::this_thread::sleep_for(1ms);
    }
    // done() is checked once more, so a success reached in the last round still counts.
    return done();
  }
  std::optional<rgbsdk::Packet> Ask(SdkTestClient& client, uint32_t packetId,
                                    std::vector<uint8_t> payload = {}) {
    EXPECT_TRUE(client.Send(packetId, payload));
    std::optional<rgbsdk::Packet> packet;
    std::atomic<bool> done{false};
    // Read blocks, so it runs on its own thread while this thread pumps the bridge's tasks, which
    // the server needs in order to answer.
    std::thread reader([&] {
      packet = client.Read();
      done = true;
    });
    RunUntil([&] { return done.load(); });
    reader.join();
    return packet;
  }
  bool LogHas(std::string_view text) {
    std::lock_guard lock(mutex_);
    for (const auto& line : log_) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  testing::FakeKeyboardOwner owner_;
  SystemClock clock_;
  // Guards posted_ and log_.
  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
  std::vector<std::string> log_;
  std::vector<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> timers_;
  // Declared before server_, so the server, which holds a reference to the bridge, is destroyed
  // first.
  std::unique_ptr<SdkLightingBridge> bridge_;
  std::unique_ptr<SdkTcpServer> server_;
};

TEST_F(SdkTcpServerTest, ClientsOfEachVersionReadTheKeyboardAndTheirFramesReachIt) {
  StartServer();
  // Version 0 skips the version exchange and asks for controller data with an empty payload;
  // versions 1 to 5 must each be answered with the server's own version.
  for (uint32_t version = 0; version <= 5; ++version) {
    SdkTestClient client(server_->Port(), version % 2 == 1);
    ASSERT_TRUE(client.connected()) << version;
    if (version > 0) {
      const auto agreed = Ask(client, id::kRequestProtocolVersion, U32Payload(version));
      ASSERT_TRUE(agreed);
      EXPECT_EQ(U32Of(*agreed), rgbsdk::kServerProtocolVersion);
    }
    const auto count = Ask(client, id::kRequestControllerCount);
    ASSERT_TRUE(count);
    EXPECT_EQ(U32Of(*count), 1u);
    const auto data = Ask(client, id::kRequestControllerData,
                          version > 0 ? U32Payload(version) : std::vector<uint8_t>{});
    ASSERT_TRUE(data) << version;
    const auto read = testing::ReadControllerData(data->payload, version);
    EXPECT_TRUE(read.ok) << version;
    EXPECT_EQ(read.controller.leds.size(), 104u);
    EXPECT_EQ(read.controller.name, "Tarsel Gaming Keyboard");
  }
  // After the versions, a frame of 104 green LEDs must reach the owner and be held with effect 55.
  SdkTestClient client(server_->Port());
  const std::size_t before = owner_.written.size();
  ASSERT_TRUE(client.Send(id::kUpdateLeds, testing::UpdateLedsPayload(std::vector<uint32_t>(
                                               104, rgbsdk::Rgb(0, 255, 0)))));
  ASSERT_TRUE(RunUntil([&] { return owner_.written.size() > before; }));
  EXPECT_EQ(owner_.Held().block.effect, 55);
  EXPECT_EQ(SdkLedColors(owner_.Held().block, 5)[0], rgbsdk::Rgb(0, 255, 0));
}

TEST_F(SdkTcpServerTest, BadConnectionsAreClosedWhileTheOthersGoOn) {
  StartServer();
  SdkTestClient good(server_->Port());
  ASSERT_TRUE(Ask(good, id::kRequestControllerCount));

  SdkTestClient wrongMagic(server_->Port());
  ASSERT_TRUE(wrongMagic.SendBytes(
      std::vector<uint8_t>{'X', 'R', 'G', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(wrongMagic.ClosedByServer());

  SdkTestClient huge(server_->Port());
  ASSERT_TRUE(huge.SendBytes(
      std::vector<uint8_t>{'O', 'R', 'G', 'B', 0, 0, 0, 0, 0x1A, 4, 0, 0, 0, 0, 0, 0x10}));
  EXPECT_TRUE(huge.ClosedByServer());

  SdkTestClient badIndex(server_->Port());
  // Index 104 is one past the last of the 104 LEDs.
  ASSERT_TRUE(badIndex.Send(id::kUpdateSingleLed, testing::UpdateSingleLedPayload(104, 0)));
  EXPECT_TRUE(badIndex.ClosedByServer());

  // A client gone in the middle of a frame: nothing of it is written.
  {
    SdkTestClient midFrame(server_->Port());
    const std::vector<uint8_t> frame = rgbsdk::EncodePacket(
        0, id::kUpdateLeds,
        testing::UpdateLedsPayload(std::vector<uint32_t>(104, rgbsdk::Rgb(1, 2, 3))));
    // Only half of the frame is sent, and the client's destructor closes the socket at the end of
    // the block.
    ASSERT_TRUE(midFrame.SendBytes(std::span(frame).first(frame.size() / 2)));
  }
  ASSERT_TRUE(RunUntil([&] { return LogHas("middle of a packet"); }));
  RunUntil([] { return false; }, 200ms);  // a moment for anything that would wrongly be written
  EXPECT_TRUE(owner_.written.empty());
  EXPECT_TRUE(LogHas("magic"));

  const auto count = Ask(good, id::kRequestControllerCount);
  ASSERT_TRUE(count);
  EXPECT_EQ(U32Of(*count), 1u);
  // Every bad client has been dropped, and only the good one is left.
  EXPECT_EQ(server_->ClientCount(), 1u);
}

TEST_F(SdkTcpServerTest, ClientsPastTheCapAndOtherUsersAreRefused) {
  SdkTcpServerOptions options;
  options.maxClients = 2;
  StartServer(options);
  SdkTestClient first(server_->Port());
  SdkTestClient second(server_->Port(), true);
  ASSERT_TRUE(Ask(first, id::kRequestControllerCount));
  ASSERT_TRUE(Ask(second, id::kRequestControllerCount));
  SdkTestClient third(server_->Port());
  // With maxClients 2, the third connection is closed while the first two stay served.
  EXPECT_TRUE(third.ClosedByServer());
  EXPECT_TRUE(Ask(first, id::kRequestControllerCount));
  server_->Stop();

  SdkTcpServerOptions strangers;
  // The restarted server refuses every uid, and the log must name the test's own uid.
  strangers.acceptUser = [](uid_t) { return false; };
  StartServer(strangers);
  SdkTestClient refused(server_->Port());
  EXPECT_TRUE(refused.ClosedByServer());
  EXPECT_TRUE(LogHas("refused a connection of user " + std::to_string(getuid())));
}

TEST_F(SdkTcpServerTest, AClientThatStopsReadingIsClosed) {
  SdkTcpServerOptions options;
  options.maxBufferedOutput = 64 * 1024;
  StartServer(options);
  // The second argument is false here, and the third is 4096.
  SdkTestClient sleeper(server_->Port(), false, 4096);
  ASSERT_TRUE(Ask(sleeper, id::kRequestControllerCount));
  // Controller descriptions asked for and never read, until the server gives up on it.
  std::vector<uint8_t> requests;
  // Each round sends 64 controller-data requests and pumps for 50 ms, for up to 200 rounds. The
  // loop stops early once SendBytes fails or the server has dropped the client.
  for (int i = 0; i < 64; ++i) {
    const auto packet = rgbsdk::EncodePacket(0, id::kRequestControllerData, U32Payload(5));
    requests.insert(requests.end(), packet.begin(), packet.end());
  }
  bool closed = false;
  for (int round = 0; round < 200 && !closed; ++round) {
    if (!sleeper.SendBytes(requests)) break;
    RunUntil([&] { return server_->ClientCount() == 0; }, 50ms);
    closed = server_->ClientCount() == 0;
  }
  EXPECT_TRUE(closed);
  EXPECT_TRUE(LogHas("does not read"));
  // A new client must still be served after the slow one is gone.
  SdkTestClient next(server_->Port());
  EXPECT_TRUE(Ask(next, id::kRequestControllerCount));
}

TEST_F(SdkTcpServerTest, TheKeyboardLeavingAndReturningIsAnnounced) {
  StartServer();
  SdkTestClient client(server_->Port());
  ASSERT_TRUE(Ask(client, id::kRequestControllerCount));
  // Going unready triggers PublishNow through WatchReady, and the client must receive a
  // device-list update before the count falls to 0.
  owner_.SetReady(false);
  auto announced = client.Read();
  ASSERT_TRUE(announced);
  EXPECT_EQ(announced->header.id, id::kDeviceListUpdated);
  const auto none = Ask(client, id::kRequestControllerCount);
  ASSERT_TRUE(none);
  EXPECT_EQ(U32Of(*none), 0u);
  owner_.SetReady(true);
  announced = client.Read();
  ASSERT_TRUE(announced);
  EXPECT_EQ(announced->header.id, id::kDeviceListUpdated);
  EXPECT_EQ(U32Of(*Ask(client, id::kRequestControllerCount)), 1u);
}

TEST_F(SdkTcpServerTest, APortInUseIsToldAndNothingListens) {
  StartServer();
  SdkTcpServerOptions options;
  options.port = server_->Port();
  // The second server uses the first server's bridge and its bound port.
  SdkTcpServer second(*bridge_, options);
  const SdkListenResult result = second.Start();
  EXPECT_EQ(result.status, SdkListenStatus::PortInUse);
  EXPECT_FALSE(result.message.empty());
  EXPECT_FALSE(second.Running());
}

}  // namespace
}  // namespace tarsel
