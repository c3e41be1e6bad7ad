#include "lighting/sdk_lighting_bridge.h"

#include <gtest/gtest.h>

#include <deque>

#include "config/key_table.h"
#include "lighting/sdk_lighting_map.h"
#include "support/fake_keyboard_owner.h"
#include "support/virtual_clock.h"

namespace tarsel {
namespace {

using namespace std::chrono_literals;
using rgbsdk::LightingRequest;
using rgbsdk::Rgb;

// The UI thread as a test drives it: posted tasks and timers run when the test says.
class SdkLightingBridgeTest : public ::testing::Test {
 protected:
  SdkLightingBridgeTest()
      : bridge_(
            owner_, clock_,
            [this](std::function<void()> task) { posted_.push_back(std::move(task)); },
            [this](std::chrono::milliseconds delay, std::function<void()> task) {
              timers_.push_back({clock_.Now() + delay, std::move(task)});
            },
            [this](rgbsdk::ControllerSnapshot snapshot, uint64_t ticket) {
              published_.push_back({std::move(snapshot), ticket});
            },
            {5, 10}) {}

  void RunPosted() {
    while (!posted_.empty()) {
      auto task = std::move(posted_.front());
      posted_.pop_front();
      task();
    }
  }
  // Moves the clock on, running the timers that come due on the way.
  void Advance(std::chrono::milliseconds by) {
    clock_.Advance(by);
    for (bool ran = true; ran;) {
      ran = false;
      for (std::size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i].first <= clock_.Now()) {
          auto task = std::move(timers_[i].second);
          timers_.erase(timers_.begin() + static_cast<std::ptrdiff_t>(i));
          task();
          ran = true;
          break;
        }
      }
    }
  }
  static LightingRequest Frame(uint32_t color, uint32_t first = 0, std::size_t count = 104) {
    LightingRequest r;
    r.kind = LightingRequest::Kind::Leds;
    r.leds.first = first;
    r.leds.colors.assign(count, color);
    return r;
  }
  static LightingRequest Mode(uint32_t index) {
    LightingRequest r;
    r.kind = LightingRequest::Kind::Mode;
    r.mode.modeIndex = index;
    r.mode.version = 5;
    r.mode.mode.brightness = 25;
    r.mode.mode.colorMode = static_cast<uint32_t>(rgbsdk::ColorMode::Random);
    return r;
  }
  std::vector<uint32_t> Layout5() const { return SdkLedColors(owner_.Held().block, 5); }

  testing::FakeKeyboardOwner owner_;
  testing::VirtualClock clock_;
  std::deque<std::function<void()>> posted_;
  std::vector<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> timers_;
  std::vector<std::pair<rgbsdk::ControllerSnapshot, uint64_t>> published_;
  SdkLightingBridge bridge_;
};

TEST_F(SdkLightingBridgeTest, FramesWaitingTogetherBecomeOneWriteOfTheNewest) {
  bridge_.Requests({Frame(Rgb(1, 0, 0))});
  bridge_.Requests({Frame(Rgb(2, 0, 0))});
  bridge_.Requests({Frame(Rgb(3, 0, 0)), Frame(Rgb(9, 9, 9), 5, 1)});
  EXPECT_EQ(posted_.size(), 1u);  // one drain for all of them, never a queue
  RunPosted();
  ASSERT_EQ(owner_.written.size(), 1u);
  EXPECT_EQ(owner_.streamedChanges, 1) << "keymap.bin follows frames once they rest";
  std::vector<uint32_t> expected(104, Rgb(3, 0, 0));
  expected[5] = Rgb(9, 9, 9);
  EXPECT_EQ(Layout5(), expected);
  EXPECT_EQ(owner_.Held().block.effect, 55);
}

TEST_F(SdkLightingBridgeTest, FramesReachTheKeyboardAtMostAtTheRate) {
  // 10 a second: one every 100 ms. A client sending every 10 ms for a second.
  for (int i = 0; i < 100; ++i) {
    bridge_.Requests({Frame(Rgb(static_cast<uint8_t>(i), 0, 0))});
    RunPosted();
    Advance(10ms);
  }
  Advance(200ms);
  EXPECT_GE(owner_.written.size(), 10u);
  EXPECT_LE(owner_.written.size(), 11u);
  // The last frame is the one that stays.
  EXPECT_EQ(Layout5()[0], Rgb(99, 0, 0));
}

TEST_F(SdkLightingBridgeTest, OnlyTheDirectLayoutChangesAndUnnamedLedsKeepTheirColours) {
  const DeviceStateBlock before = owner_.Held().block;
  bridge_.Requests({Frame(Rgb(0, 0, 200), 10, 1)});
  RunPosted();
  const DeviceStateBlock& after = owner_.Held().block;
  for (std::size_t page = 0; page < 4; ++page)
    EXPECT_EQ(after.colorPages[page], before.colorPages[page]);
  std::vector<uint32_t> expected = SdkLedColors(before, 5);
  expected[10] = Rgb(0, 0, 200);
  EXPECT_EQ(Layout5(), expected);
}

TEST_F(SdkLightingBridgeTest, AModeAfterAFrameDropsTheFrameAndAFrameAfterAModeIsShown) {
  bridge_.Requests({Frame(Rgb(7, 7, 7)), Mode(2)});  // then Wave
  RunPosted();
  ASSERT_EQ(owner_.written.size(), 1u);
  EXPECT_EQ(owner_.Held().block.effect, 3);
  EXPECT_EQ(owner_.Held().block.brightness, 25);
  EXPECT_NE(Layout5()[0], Rgb(7, 7, 7));

  Advance(1s);
  bridge_.Requests({Mode(0), Frame(Rgb(8, 8, 8))});
  RunPosted();
  EXPECT_EQ(owner_.Held().block.effect, 55);
  EXPECT_EQ(Layout5()[0], Rgb(8, 8, 8));
  EXPECT_EQ(owner_.streamedChanges, 0) << "a write with a mode is kept in keymap.bin at once";
}

// Run from inside a flow of the window that talks to the keyboard (its wait cursor turns the event
// loop), nothing starts there: frames, modes and controller reads wait for its end, in order.
TEST_F(SdkLightingBridgeTest, NothingStartsInsideAFlowThatTalksToTheKeyboard) {
  owner_.busy = true;
  bridge_.Requests({Mode(2), Frame(Rgb(4, 4, 4))});
  bridge_.RefreshController(7);
  RunPosted();
  Advance(50ms);
  EXPECT_EQ(owner_.changes, 0);
  EXPECT_TRUE(published_.empty()) << "a read is answered after what was asked before it";

  bridge_.Requests({Frame(Rgb(5, 5, 5), 0, 1)});  // joins the waiting ones
  EXPECT_TRUE(posted_.empty());
  owner_.busy = false;
  Advance(1ms);
  ASSERT_EQ(owner_.written.size(), 1u);
  EXPECT_EQ(owner_.Held().block.effect, 55);
  EXPECT_EQ(Layout5()[0], Rgb(5, 5, 5));
  EXPECT_EQ(Layout5()[1], Rgb(4, 4, 4));
  ASSERT_FALSE(published_.empty());
  EXPECT_EQ(published_.back().second, 7u);

  // A frame held back by the rate waits for the flow too.
  bridge_.Requests({Frame(Rgb(6, 6, 6))});
  RunPosted();
  owner_.busy = true;
  Advance(300ms);
  EXPECT_EQ(owner_.written.size(), 1u);
  owner_.busy = false;
  Advance(1ms);
  EXPECT_EQ(owner_.written.size(), 2u);
  EXPECT_EQ(Layout5()[0], Rgb(6, 6, 6));
}

TEST_F(SdkLightingBridgeTest, ControllerRequestsArePublishedFreshWithTheirTicket) {
  bridge_.RefreshController(3);
  bridge_.RefreshController(4);
  RunPosted();
  ASSERT_EQ(published_.size(), 1u);
  EXPECT_EQ(published_[0].second, 4u);
  EXPECT_TRUE(published_[0].first.present);
  EXPECT_EQ(published_[0].first.controller.location, "/dev/hidraw7");

  // Without a keyboard: no controller, and requests write nothing.
  owner_.SetReady(false);
  bridge_.Requests({Frame(Rgb(1, 1, 1)), Mode(1)});
  bridge_.RefreshController(5);
  RunPosted();
  EXPECT_TRUE(owner_.written.empty());
  EXPECT_FALSE(published_.back().first.present);
  EXPECT_EQ(published_.back().second, 5u);
}

}  // namespace
}  // namespace tarsel
