// The opened keyboard against the simulator process: reconnection after the keyboard went away
// and came back, and key events that launch host actions.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "cli/message_loop.h"
#include "config/configuration.h"
#include "device/opened_keyboard.h"
#include "keyassign/host_action.h"
#include "platform/messages.h"
#include "platform/system_clock.h"
#include "posix/posix_shell.h"
#include "posix/socket_folder_watch.h"
#include "sim_socket_transport.h"
#include "support/kbdsim_process.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using testing::KbdsimProcess;
using testing::SimFolder;

class OpenedKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim_ = std::make_unique<KbdsimProcess>(folder_.Discovery(), folder_.Root() / "first.log");
    ASSERT_TRUE(sim_->Ready());
    loop_.SetHandler([this](uint32_t message, uintptr_t wParam, intptr_t) -> intptr_t {
      if (message == WM_DEVICE_STATE_READY) {
        session_->TakeDeviceState();
        ++stateReady_;
      } else if (message == WM_HOST_ACTION_KEY) {
        ++hostKeys_;
        hostActions_.push_back(
            OnHostActionKey(config_.store, static_cast<uint8_t>(wParam), shell_));
      } else if (message == kDeviceChangeMessage) {
        ++listenerRemovals_;
        session_->OnDeviceChange(DeviceChangeOfNotice(wParam));
      }
      return 0;
    });
    session_ = std::make_unique<OpenedKeyboard>(
        transport_, clock_,
        OpenedKeyboard::Options{
            .logger =
                [this](ReportKind kind, HidStatus status, std::span<const uint8_t>) {
                  if (kind == ReportKind::EventRead && status == HidStatus::TimedOut) {
                    ++eventReadsTimedOut_;
                  }
                },
            .schedule =
                [this](std::chrono::milliseconds delay, std::function<void()> task) {
                  loop_.Schedule(delay, std::move(task));
                }});
    session_->Bind(loop_, config_);
    ASSERT_TRUE(session_->OpenAndStartInitialRead());
    ASSERT_TRUE(session_->OpenAndStartListener());
    ASSERT_TRUE(loop_.Run(seconds(10), [&] { return stateReady_ == 1; }));
  }

  void TearDown() override {
    watch_.Stop();
    session_.reset();
  }

  SimFolder folder_;
  SimSocketTransport transport_{folder_.Discovery().string()};
  SystemClock clock_;
  MessageLoop loop_;
  Configuration config_;
  PosixShell shell_{"/nonexistent-opener"};
  SocketFolderWatch watch_{folder_.Discovery()};
  std::unique_ptr<KbdsimProcess> sim_;
  std::unique_ptr<OpenedKeyboard> session_;
  int stateReady_ = 0;
  int hostKeys_ = 0;
  std::vector<HostActionOutcome> hostActions_;
  int listenerRemovals_ = 0;
  std::atomic<int> eventReadsTimedOut_{0};  // told on the listener's thread
};

// At rest the listener's read waits whole, waking for nothing; closing the keyboard, as every
// stop does, still ends it at once.
TEST_F(OpenedKeyboardTest, ARestingListenerWaitsWholeAndStopsAtOnce) {
  ASSERT_TRUE(session_->IsListenerRunning());
  loop_.Run(seconds(1), [] { return false; });
  EXPECT_EQ(eventReadsTimedOut_.load(), 0);
  const auto start = std::chrono::steady_clock::now();
  session_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(1));
}

TEST_F(OpenedKeyboardTest, RestartedKeyboardIsReopenedReadAndListenedToAgain) {
  ASSERT_TRUE(watch_.Start([this](DeviceChange change) {
    loop_.PostTask([this, change] { session_->OnDeviceChange(change); });
  }));

  sim_->Stop();  // its sockets disappear, as on unplugging
  ASSERT_TRUE(loop_.Run(seconds(10), [&] {
    return !session_->CommandInterfacePresent() && !session_->IsEventInterfaceOpen() &&
           !session_->IsListenerRunning();
  }));

  KbdsimProcess second(folder_.Discovery(), folder_.Root() / "second.log");
  ASSERT_TRUE(second.Ready());
  ASSERT_TRUE(loop_.Run(seconds(15), [&] {
    return stateReady_ >= 2 && session_->CommandInterfacePresent() && session_->IsListenerRunning();
  }));
  // Version, the full re-read, and the colour pages once more.
  const auto sets = second.FeatureSets();
  ASSERT_GE(sets.size(), 3u);
  EXPECT_EQ(sets[0], (std::vector<uint8_t>{0x80, 0, 0}));
  EXPECT_EQ(sets[1], (std::vector<uint8_t>{0x09, 1, 0}));
  int colourPageReads = 0;
  for (const auto& set : sets) colourPageReads += set[0] == 0x92;
  EXPECT_EQ(colourPageReads, 10);

  // The new listener delivers acknowledgements: a write that needs one is confirmed.
  config_.block.gameMode ^= 1;
  EXPECT_EQ(session_->WriteChanges().status, WriteStatus::Confirmed);
  EXPECT_EQ(hostKeys_, 0);  // acknowledgements never reach the window
  second.Stop();
}

// A Save while the keyboard was away promises to send the changes with the next Save once it is
// back: the re-read on its return keeps them instead of reading the keyboard's over them.
TEST_F(OpenedKeyboardTest, ReturnTakesTheKeyboardsValuesButKeepsTheChangesItDoesNotHold) {
  ASSERT_TRUE(watch_.Start([this](DeviceChange change) {
    loop_.PostTask([this, change] { session_->OnDeviceChange(change); });
  }));
  sim_->Stop();
  ASSERT_TRUE(loop_.Run(seconds(10), [&] { return !session_->CommandInterfacePresent(); }));

  config_.block.gameMode ^= 1;
  config_.block.palette[0][0] ^= 0xFF;
  config_.block.winLock ^= 1;  // reaches the key-enable bitmap only when written
  const DeviceStateBlock users = config_.block;
  // A value the user left alone, which the keyboard held otherwise when last seen: its own value
  // on return is taken, as shown and as saved, and is not sent back to it.
  const uint8_t keyboards = config_.block.responseTime;
  config_.block.responseTime = config_.savedBlock.responseTime = keyboards + 1;
  EXPECT_EQ(session_->WriteChanges().status, WriteStatus::NoKeyboard);

  KbdsimProcess second(folder_.Discovery(), folder_.Root() / "second.log");
  ASSERT_TRUE(second.Ready());
  ASSERT_TRUE(loop_.Run(seconds(15), [&] { return stateReady_ >= 2; }));
  EXPECT_EQ(config_.block.gameMode, users.gameMode);
  EXPECT_EQ(config_.block.palette[0], users.palette[0]);
  EXPECT_EQ(config_.block.winLock, users.winLock);
  EXPECT_EQ(config_.block.responseTime, keyboards);
  EXPECT_EQ(config_.savedBlock.responseTime, keyboards);

  const WriteResult result = session_->WriteChanges();
  EXPECT_EQ(result.status, WriteStatus::Confirmed);
  for (RegionKind kind : {RegionKind::Palette, RegionKind::GameMode, RegionKind::KeyEnable}) {
    EXPECT_NE(std::find(result.confirmed.begin(), result.confirmed.end(), Region{kind}),
              result.confirmed.end())
        << RegionName({kind});
  }
  EXPECT_EQ(
      std::find(result.confirmed.begin(), result.confirmed.end(), Region{RegionKind::ResponseTime}),
      result.confirmed.end());
  second.Stop();
}

TEST_F(OpenedKeyboardTest, KilledKeyboardIsClosedByTheListenerAndReopenedWhenItReturns) {
  ASSERT_TRUE(watch_.Start([this](DeviceChange change) {
    loop_.PostTask([this, change] { session_->OnDeviceChange(change); });
  }));
  std::vector<fs::path> socketsBefore;
  for (const auto& entry : fs::directory_iterator(folder_.Discovery())) {
    socketsBefore.push_back(entry.path());
  }

  // No orderly exit: the socket files stay, so only the failing reads tell.
  sim_->Kill();
  ASSERT_TRUE(loop_.Run(seconds(10), [&] {
    return !session_->CommandInterfacePresent() && !session_->IsEventInterfaceOpen() &&
           !session_->IsListenerRunning();
  }));
  EXPECT_EQ(listenerRemovals_, 1);
  for (const fs::path& socket : socketsBefore) EXPECT_TRUE(fs::exists(socket)) << socket;

  KbdsimProcess second(folder_.Discovery(), folder_.Root() / "second.log");
  ASSERT_TRUE(second.Ready());
  ASSERT_TRUE(loop_.Run(seconds(15), [&] {
    return stateReady_ >= 2 && session_->CommandInterfacePresent() && session_->IsListenerRunning();
  }));
  const auto sets = second.FeatureSets();
  ASSERT_GE(sets.size(), 2u);
  EXPECT_EQ(sets[0], (std::vector<uint8_t>{0x80, 0, 0}));
  EXPECT_EQ(sets[1], (std::vector<uint8_t>{0x09, 1, 0}));
  config_.block.gameMode ^= 1;
  EXPECT_EQ(session_->WriteChanges().status, WriteStatus::Confirmed);

  // An orderly stop closes everything from our side; that is no failure of the keyboard.
  session_->Shutdown();
  loop_.Run(std::chrono::milliseconds(600), [] { return false; });
  EXPECT_EQ(listenerRemovals_, 1);
  second.Stop();
}

TEST_F(OpenedKeyboardTest, KeyEventLaunchesTheHostActionOfThatKey) {
  const fs::path folder = folder_.Root() / "my games $HOME";
  fs::create_directories(folder);
  const fs::path record = folder_.Root() / "launched.txt";
  const fs::path program = folder / "start 'it'.sh";
  std::ofstream(program) << "#!/bin/sh\n{ pwd; echo \"$0\"; } > '" << record.string() << ".tmp'\n"
                         << "mv '" << record.string() << ".tmp' '" << record.string() << "'\n";
  fs::permissions(program, fs::perms::owner_all);

  ActionRecord& action = config_.store.records[0];
  action.keyCode = 0x1B;
  action.kind = KindStartup;
  const std::string path = program.string();
  for (std::size_t i = 0; i < path.size(); ++i) action.path[2 * i] = static_cast<uint8_t>(path[i]);

  ASSERT_TRUE(sim_->Press(0x1B));
  ASSERT_TRUE(loop_.Run(seconds(10), [&] { return fs::exists(record); }));
  std::ifstream in(record);
  std::string cwd, argument;
  std::getline(in, cwd);
  std::getline(in, argument);
  EXPECT_EQ(cwd, folder.string());
  EXPECT_EQ(argument, program.string());
  EXPECT_EQ(hostActions_, std::vector{HostActionOutcome::Launched});
}

}  // namespace
}  // namespace tarsel
