// The whole-device sequences against the simulator as a separate process; its report log is the
// witness of what went over the wire.
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/configuration.h"
#include "device/device_link.h"
#include "device/opened_keyboard.h"
#include "device/whole_device_sequences.h"
#include "platform/message_sink.h"
#include "platform/system_clock.h"
#include "sim_socket_transport.h"
#include "support/kbdsim_process.h"
#include "support/recording_sink.h"

namespace tarsel {
namespace {

using testing::KbdsimProcess;
using testing::NullSink;
using testing::SimFolder;
using Sets = std::vector<std::vector<uint8_t>>;

// The keyboard as the sequences see it: the opened keyboard over a running simulator, its
// listener started.
class SequencesTest : public ::testing::Test {
 protected:
  void StartSim(std::vector<std::string> options = {}) {
    sim_ = std::make_unique<KbdsimProcess>(folder_.Discovery(), folder_.Root() / "sim.log",
                                           std::move(options));
    ASSERT_TRUE(sim_->Ready());
    transport_ = std::make_unique<SimSocketTransport>(folder_.Discovery().string());
    keyboard_ = std::make_unique<OpenedKeyboard>(*transport_, clock_,
                                                 OpenedKeyboard::Options{.sequences = options_});
    keyboard_->Bind(sink_, config_);
    ASSERT_TRUE(keyboard_->OpenCommandInterface());
    ASSERT_TRUE(keyboard_->OpenAndStartListener());
    link_ = &keyboard_->Link();
    sequences_ = &keyboard_->Sequences();
  }

  void StopSim() {
    link_ = nullptr;
    sequences_ = nullptr;
    keyboard_.reset();
    transport_.reset();
    sim_.reset();
  }

  void TearDown() override { StopSim(); }

  // Reads the keyboard and takes the saved copy, as start-up does.
  void ReadKeyboard() {
    ASSERT_TRUE(sequences_->InitialRead(config_.block, config_.firmwareVersion));
    config_.TakeSavedBlockCopy();
  }

  std::size_t LogSize() const { return sim_->Log().size(); }

  SimFolder folder_;
  SystemClock clock_;
  NullSink sink_;
  SequenceOptions options_;
  Configuration config_;
  std::unique_ptr<KbdsimProcess> sim_;
  std::unique_ptr<SimSocketTransport> transport_;
  std::unique_ptr<OpenedKeyboard> keyboard_;
  DeviceLink* link_ = nullptr;                 // the keyboard's
  WholeDeviceSequences* sequences_ = nullptr;  // the keyboard's
};

TEST_F(SequencesTest, InitialReadSendsTheCommandsInOrderWithTheirPauses) {
  StartSim();
  ASSERT_TRUE(sequences_->InitialRead(config_.block, config_.firmwareVersion));

  Sets expected = {{0x09, 1, 0}, {0x80, 0, 0}, {0x88, 0, 0}};
  for (uint8_t entry = 0; entry < 7; ++entry) expected.push_back({0x94, 0, entry});
  expected.insert(expected.end(),
                  {{0x89, 0, 0}, {0x81, 0, 0}, {0x84, 0, 0}, {0x8D, 0, 0}, {0x8E, 0, 0}});
  for (uint8_t slot = 0; slot < 32; ++slot) expected.push_back({0x91, 0, slot});
  for (uint8_t page = 0; page < 5; ++page) expected.push_back({0x92, 0, page});
  expected.push_back({0x81, 0, 0});
  EXPECT_EQ(sim_->FeatureSets(), expected);

  const auto log = sim_->Log();
  std::size_t pages = 0;
  for (const auto& report : log) pages += report.kind == "page-read";
  EXPECT_EQ(pages, 8u + 1u + 32u * 3u + 5u * 8u);
  // The exact pauses are checked on a recording clock; here only that they really happen: the
  // simulator's time stamps carry scheduling jitter on a busy machine, so the bounds are loose.
  std::vector<double> setTimes;
  for (const auto& report : log) {
    if (report.kind == "feature-set") setTimes.push_back(report.seconds);
  }
  ASSERT_GE(setTimes.size(), 2u);
  EXPECT_GE(setTimes[1] - setTimes[0], 0.010);  // SetGameModeOn, then 20 ms
  EXPECT_GE(log.back().seconds - setTimes[0], 0.378);

  EXPECT_EQ(config_.firmwareVersion, (std::array<uint8_t, 4>{1, 2, 0, 0}));
  EXPECT_EQ(config_.block.brightness, 50);  // the simulator's factory lighting arrived
}

TEST_F(SequencesTest, WriteChangesSendsOnlyTheChangedRegions) {
  StartSim();
  ReadKeyboard();
  struct Case {
    const char* what;
    void (*edit)(DeviceStateBlock&);
    Sets expected;
  } cases[] = {
      {"brightness", [](DeviceStateBlock& b) { b.brightness = 10; }, {{0x08, 2, 3}}},
      {"one palette entry",
       [](DeviceStateBlock& b) {
         b.palette[4] = {1, 2, 3};
       },
       {{0x08, 1, 3},
        {0x14, 0, 0},
        {0x14, 0, 1},
        {0x14, 0, 2},
        {0x14, 0, 3},
        {0x14, 0, 4},
        {0x14, 0, 5},
        {0x14, 0, 6},
        {0x08, 2, 3}}},
      {"Win lock",
       [](DeviceStateBlock& b) { b.winLock ^= 1; },
       {{0x08, 1, 3}, {0x0E, 0, 0}, {0x08, 2, 3}}},
      {"macro slot 31",
       [](DeviceStateBlock& b) { b.macroSlots[31][5] ^= 0xFF; },
       {{0x08, 1, 3}, {0x11, 0, 31}, {0x08, 2, 3}}},
      {"nothing", [](DeviceStateBlock&) {}, {}},
  };
  config_.block.effect = 3;  // a known effect for the expected lighting commands
  ASSERT_EQ(sequences_->WriteChanges(config_.block, config_.savedBlock).status,
            WriteStatus::Confirmed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = LogSize();
    c.edit(config_.block);
    const WriteResult result = sequences_->WriteChanges(config_.block, config_.savedBlock);
    EXPECT_EQ(sim_->FeatureSets(before), c.expected);
    EXPECT_EQ(result.status,
              c.expected.empty() ? WriteStatus::NothingToSend : WriteStatus::Confirmed);
    // A second Save without edits sends nothing.
    const std::size_t after = LogSize();
    EXPECT_EQ(sequences_->WriteChanges(config_.block, config_.savedBlock).status,
              WriteStatus::NothingToSend);
    EXPECT_EQ(sim_->FeatureSets(after), Sets{});
  }
}

TEST_F(SequencesTest, UnacknowledgedWriteStopsAndIsSentAgainByTheNextSave) {
  options_.ackTimeout = std::chrono::milliseconds(300);
  StartSim({"--drop-acks"});
  ReadKeyboard();
  config_.block.keyMap[5] = {0, 0, 0x04, 0};
  config_.block.brightness = 7;

  WriteResult result = sequences_->WriteChanges(config_.block, config_.savedBlock);
  EXPECT_EQ(result.status, WriteStatus::NotConfirmed);
  EXPECT_EQ(result.unconfirmed, (std::vector<Region>{{RegionKind::KeyMap}}));
  // Opening the batch went unanswered, so the key map was never sent; the batch is still closed.
  EXPECT_EQ(sim_->FeatureSets().back(), (std::vector<uint8_t>{0x08, 2, config_.block.effect}));
  EXPECT_NE(config_.savedBlock.keyMap[5], config_.block.keyMap[5]);
  EXPECT_EQ(config_.savedBlock.brightness, 7);  // the lighting did go out

  // With a keyboard that answers, the next Save sends the key map.
  const DeviceStateBlock edited = config_.block;
  const DeviceStateBlock saved = config_.savedBlock;
  StopSim();
  StartSim();
  result = sequences_->WriteChanges(config_.block, config_.savedBlock);
  EXPECT_EQ(result.status, WriteStatus::Confirmed);
  EXPECT_EQ(sim_->FeatureSets(),
            (Sets{{0x08, 1, edited.effect}, {0x0D, 0, 0}, {0x08, 2, edited.effect}}));
  EXPECT_EQ(std::memcmp(&config_.savedBlock, &config_.block, sizeof config_.block), 0);
  (void)saved;
}

// The link tells a keyboard that leaves requests unanswered (replies, pages, acknowledgements)
// from one that answers, so that the window can say so; reopening and any answer clear it.
TEST_F(SequencesTest, TheLinkTellsWhenTheKeyboardStopsAnswering) {
  options_.ackTimeout = std::chrono::milliseconds(300);
  StartSim({"--stall-after", "1"});
  EXPECT_FALSE(link_->KeyboardSilent()) << "nothing was asked yet";
  EXPECT_FALSE(sequences_->InitialRead(config_.block, config_.firmwareVersion));
  EXPECT_TRUE(link_->KeyboardSilent());

  StopSim();
  StartSim({"--drop-acks"});  // plugged in again: reads are answered, writes are not
  EXPECT_FALSE(link_->KeyboardSilent());
  ReadKeyboard();
  EXPECT_FALSE(link_->KeyboardSilent());
  config_.block.keyMap[5] = {0, 0, 0x04, 0};
  EXPECT_EQ(sequences_->WriteChanges(config_.block, config_.savedBlock).status,
            WriteStatus::NotConfirmed);
  EXPECT_TRUE(link_->KeyboardSilent());
  std::array<uint8_t, 4> version{};
  {
    auto lock = link_->LockCommands();
    EXPECT_EQ(sequences_->Commands().GetVersion(version), HidStatus::Ok);
  }
  EXPECT_FALSE(link_->KeyboardSilent()) << "it answered again";
}

TEST_F(SequencesTest, KeyboardVanishingMidReadEndsTheReadAndLeavesTheBlock) {
  StartSim({"--exit-after", "40"});
  config_.block.brightness = 33;
  config_.block.keyMap[0] = {9, 9, 9, 9};
  const DeviceStateBlock before = config_.block;
  const std::array<uint8_t, 4> version = {7, 7, 0, 0};
  config_.firmwareVersion = version;

  EXPECT_FALSE(sequences_->InitialRead(config_.block, config_.firmwareVersion));
  EXPECT_EQ(std::memcmp(&before, &config_.block, sizeof before), 0);
  EXPECT_EQ(config_.firmwareVersion, version);
  EXPECT_FALSE(sequences_->ReadWholeDevice(config_.block));
  EXPECT_EQ(std::memcmp(&before, &config_.block, sizeof before), 0);
}

// A keyboard unplugged in the middle of a write is told as gone, apart from one that stays and
// leaves its acknowledgements out; either way what it did not take stays to be sent again.
TEST_F(SequencesTest, AKeyboardUnpluggedMidWriteIsToldApartFromOneThatDidNotConfirm) {
  options_.ackTimeout = std::chrono::milliseconds(300);
  StartSim();
  ReadKeyboard();
  const struct {
    const char* keyboard;
    std::vector<std::string> options;
    WriteStatus status;
  } cases[] = {
      // Takes the opening lighting command, then leaves the bus.
      {"unplugged", {"--exit-after", "1"}, WriteStatus::Disconnected},
      {"silent", {"--drop-acks"}, WriteStatus::NotConfirmed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyboard);
    StopSim();
    StartSim(c.options);
    const DeviceStateBlock saved = config_.savedBlock;
    config_.block.gameMode = static_cast<uint8_t>(saved.gameMode ^ 1);
    config_.block.keyMap[5] = {0, 0, static_cast<uint8_t>(saved.keyMap[5][2] + 1), 0};
    const WriteResult result = keyboard_->WriteChanges();
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(result.confirmed.empty());
    EXPECT_EQ(result.unconfirmed,
              (std::vector<Region>{{RegionKind::GameMode}, {RegionKind::KeyMap}}));
    EXPECT_EQ(std::memcmp(&config_.savedBlock, &saved, sizeof saved), 0)
        << "taken as stored: the next Save would not send it";
  }
}

// The keyboard acknowledges no lighting: the opened keyboard's write counts a lighting as stored
// only once the keyboard reports it back; one it does not stays to be sent by the next write.
TEST_F(SequencesTest, ALightingTheKeyboardDoesNotReportBackIsSentAgainByTheNextWrite) {
  StartSim();
  ReadKeyboard();
  StopSim();
  StartSim({"--stall-after", "1"});  // takes the lighting command, then answers nothing more
  config_.block.brightness = static_cast<uint8_t>(config_.block.brightness == 20 ? 30 : 20);
  const uint8_t savedBrightness = config_.savedBlock.brightness;

  WriteResult result = keyboard_->WriteChanges();
  EXPECT_EQ(result.status, WriteStatus::NotConfirmed);
  EXPECT_EQ(result.unconfirmed, (std::vector<Region>{{RegionKind::Lighting}}));
  EXPECT_TRUE(result.confirmed.empty());
  EXPECT_EQ(sim_->FeatureSets().front(), (std::vector<uint8_t>{0x08, 2, config_.block.effect}))
      << "the lighting went out";
  EXPECT_EQ(config_.savedBlock.brightness, savedBrightness) << "taken as stored";

  StopSim();
  StartSim();
  result = keyboard_->WriteChanges();
  EXPECT_EQ(result.status, WriteStatus::Confirmed);
  EXPECT_EQ(result.confirmed, (std::vector<Region>{{RegionKind::Lighting}}));
  EXPECT_EQ(sim_->FeatureSets(), (Sets{{0x08, 2, config_.block.effect}, {0x88, 0, 0}}));
  EXPECT_EQ(config_.savedBlock.brightness, config_.block.brightness);
}

// The opened keyboard's single reads and its factory reset say what happened, and why not.
TEST_F(SequencesTest, ReadsAndTheFactoryResetTellWhyTheyFailed) {
  StartSim();
  ReadKeyboard();
  struct Case {
    const char* what;
    std::function<ReadResult(OpenedKeyboard&, DeviceStateBlock&)> read;
  } reads[] = {
      {"report rate", [](OpenedKeyboard& k, DeviceStateBlock& b) { return k.ReadReportRate(b); }},
      {"lighting", [](OpenedKeyboard& k, DeviceStateBlock& b) { return k.ReadLighting(b); }},
      {"key enable", [](OpenedKeyboard& k, DeviceStateBlock& b) { return k.ReadKeyEnable(b); }},
      {"whole",
       [this](OpenedKeyboard& k, DeviceStateBlock&) { return k.ReadConfiguration(config_); }},
  };
  for (const Case& c : reads) {
    SCOPED_TRACE(c.what);
    const ReadResult read = c.read(*keyboard_, config_.block);
    EXPECT_EQ(read.status, ReadStatus::Read);
    EXPECT_EQ(read.transfer, HidStatus::Ok);
  }

  StopSim();
  StartSim({"--stall-after", "0"});  // a hung keyboard
  const DeviceStateBlock before = config_.block;
  for (const Case& c : reads) {
    SCOPED_TRACE(c.what);
    const ReadResult read = c.read(*keyboard_, config_.block);
    EXPECT_EQ(read.status, ReadStatus::Failed);
    EXPECT_EQ(read.transfer, HidStatus::TimedOut);
    EXPECT_EQ(std::memcmp(&before, &config_.block, sizeof before), 0);
  }
  const ResetResult reset = keyboard_->RestoreFactorySettings();
  EXPECT_FALSE(reset.ok());
  EXPECT_NE(reset.status, ResetStatus::NoKeyboard);
  EXPECT_EQ(std::memcmp(&before, &config_.block, sizeof before), 0);

  keyboard_->Shutdown();  // closed: nothing is asked
  for (const Case& c : reads) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.read(*keyboard_, config_.block).status, ReadStatus::NoKeyboard);
  }
  EXPECT_EQ(keyboard_->RestoreFactorySettings().status, ResetStatus::NoKeyboard);
  config_.block.gameMode ^= 1;
  EXPECT_EQ(keyboard_->WriteChanges().status, WriteStatus::NoKeyboard);
}

}  // namespace
}  // namespace tarsel
