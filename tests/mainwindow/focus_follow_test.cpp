// The main window following the focused application: a rested focus writes its profile's
// differing regions and shows them, nothing while busy or without a keyboard until it comes, an
// empty profile is told once in the tray, and the tray item turns following on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "config/keymap_file.h"
#include "main_window_fixture.h"
#include "platform/messages.h"
#include "profiles/follow_focus_settings.h"
#include "profiles/profile_folder.h"
#include "support/factory_configuration.h"
#include "support/fake_file_watch.h"
#include "support/fake_focus_source.h"

namespace tarsel::testing {
namespace {

namespace fs = std::filesystem;

const FocusedApp kGame{"/usr/games/hl2_linux", {}};
const FocusedApp kEditor{"/usr/bin/emacs", {}};
const FocusedApp kOwn{"/usr/bin/tarsel", {}, true};

class FocusFollowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    fs::create_directories(configure_);
    // Game: the factory lighting, brighter; Work: slower. Empty: made by New, never saved into.
    DeviceStateBlock game = FactorySettings();
    game.brightness = 33;
    WriteProfile("Game", game);
    DeviceStateBlock work = FactorySettings();
    work.speed = 1;
    WriteProfile("Work", work);
    WriteAll(configure_ / "Empty.bin", std::vector<uint8_t>(10060, 0));
    std::ofstream(configure_ / "Game.apps") << "hl2_linux\n";
    std::ofstream(configure_ / "Empty.apps") << "supertux2\n";
    std::ofstream(settingsFile_) << "[General]\nFollowFocus=true\nFocusFallbackProfile=Work\n";
    services.focus = &focus_;
    services.fileWatch = &fileWatch_;
    services.settingsFile = settingsFile_;
    device.readBlock = FactorySettings();
    Start();
    ShowFirstFrame();
    host.Messages().Send(WM_DEVICE_STATE_READY, 0, 0);  // the initial read came in
    device.calls.clear();
  }
  void WriteProfile(const std::string& name, const DeviceStateBlock& block) {
    auto file = std::make_unique<KeymapFile>();
    file->block = block;
    WriteAll(configure_ / (name + ".bin"),
             std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&file->block),
                                  reinterpret_cast<const uint8_t*>(&file->block) + 10060));
  }
  // The window's first frame is painted, and the timer that follows it fires.
  void ShowFirstFrame() {
    host.Repaint();
    if (host.timers.count(kFocusStartTimerId)) dlg.OnTimer(kFocusStartTimerId);
  }
  // The focus rests: the window's rest timer fires.
  void Rest() {
    if (host.timers.count(kFocusRestTimerId)) dlg.OnTimer(kFocusRestTimerId);
  }
  int Writes() const {
    return int(std::count(device.calls.begin(), device.calls.end(), "WriteChanges"));
  }

  fs::path configure_ = ProfileFolderOf(folder.path());
  fs::path settingsFile_ = folder.path() / "Brenmor.conf";
  FakeFocusSource focus_;
  FakeFileWatch fileWatch_;
};

TEST_F(FocusFollowTest, ARestedFocusWritesItsProfileAndTheWindowShowsIt) {
  focus_.Focus(kGame);
  EXPECT_EQ(host.timers[kFocusRestTimerId], 250);
  EXPECT_EQ(Writes(), 0);  // not before the rest
  Rest();
  ASSERT_EQ(Writes(), 1);
  EXPECT_EQ(device.written->brightness, 33);
  EXPECT_EQ(config->savedBlock.brightness, 33);
  EXPECT_EQ(probe.brightnessSlider().GetPos(), 33);
  // keymap.bin holds what the keyboard holds, as after a Save.
  auto onDisk = std::make_unique<Configuration>();
  ParseKeymapBytes(ReadAll(Keymap()), onDisk->block, onDisk->store, false);
  EXPECT_EQ(onDisk->block.brightness, 33);

  // Our own window changes nothing; another application gets the fallback.
  focus_.Focus(kOwn);
  Rest();
  EXPECT_EQ(Writes(), 1);
  focus_.Focus(kEditor);
  Rest();
  ASSERT_EQ(Writes(), 2);
  EXPECT_EQ(device.written->speed, 1);
  EXPECT_EQ(device.written->brightness, FactorySettings().brightness);
}

TEST_F(FocusFollowTest, ABusyWindowOrAnAbsentOrUnpluggedKeyboardDelaysTheSwitch) {
  {
    const MainWindowProbe::BusyScope busy(dlg);  // a dialog is open
    focus_.Focus(kGame);
    Rest();
    EXPECT_EQ(Writes(), 0);
  }
  EXPECT_EQ(Writes(), 1);  // once it closed, the last focus
  EXPECT_EQ(device.written->brightness, 33);

  device.commandOpen = false;
  focus_.Focus(kEditor);
  Rest();
  EXPECT_EQ(Writes(), 1);
  EXPECT_TRUE(tray.balloons.empty());  // no keyboard is no error
  device.commandOpen = true;
  device.readBlock = config->block;
  host.Messages().Send(WM_DEVICE_STATE_READY, 0, 0);  // it came back and was read
  ASSERT_EQ(Writes(), 2);
  EXPECT_EQ(device.written->speed, 1);

  // Unplugged in the middle of the switch: no error either, and made again once it is back.
  device.writeStatus = WriteStatus::Disconnected;
  focus_.Focus(kGame);
  Rest();
  EXPECT_EQ(Writes(), 3);
  EXPECT_TRUE(tray.balloons.empty());
  device.writeStatus = WriteStatus::Confirmed;
  host.Messages().Send(WM_DEVICE_STATE_READY, 0, 0);
  ASSERT_EQ(Writes(), 4);
  EXPECT_EQ(device.written->brightness, 33);
}

TEST_F(FocusFollowTest, AnEmptyProfileIsNeverAppliedAndToldOnce) {
  const auto before = config->block;
  for (int i = 0; i < 2; ++i) {
    focus_.Focus({"", {"supertux2"}});
    Rest();
  }
  EXPECT_EQ(Writes(), 0);
  EXPECT_EQ(std::memcmp(&config->block, &before, sizeof before), 0);
  ASSERT_EQ(tray.balloons.size(), 1u);
  EXPECT_NE(tray.balloons[0].text.find(u"\u201CEmpty\u201D is empty"), std::u16string::npos);
}

TEST_F(FocusFollowTest, EditedFilesCountAtTheNextFocusAndTheTrayItemSwitchesFollowing) {
  // Edited by hand (or by tarselctl) while the program runs.
  std::ofstream(configure_ / "Work.apps") << "emacs\n";
  std::ofstream(settingsFile_) << "[General]\nFollowFocus=true\n";
  focus_.Focus(kEditor);
  Rest();
  ASSERT_EQ(Writes(), 1);
  EXPECT_EQ(device.written->speed, 1);

  tray.chooseMenuItem = 1;
  tray.owner->Send(WM_TRAY_NOTIFY, 0, kTrayRightButtonDown);
  EXPECT_EQ(tray.menuChecked[1], true);  // as it was when the menu opened
  EXPECT_FALSE(ReadFollowFocusSettingsFile(settingsFile_).followFocus);
  focus_.Focus(kGame);
  Rest();
  EXPECT_EQ(Writes(), 1);  // off: nothing

  tray.chooseMenuItem = std::nullopt;
  tray.owner->Send(WM_TRAY_NOTIFY, 0, kTrayRightButtonDown);
  EXPECT_EQ(tray.menuChecked[1], false);
  EXPECT_EQ(tray.menuEnabled[1], true);
  tray.chooseMenuItem = 1;
  tray.owner->Send(WM_TRAY_NOTIFY, 0, kTrayRightButtonDown);
  EXPECT_TRUE(ReadFollowFocusSettingsFile(settingsFile_).followFocus);
  Rest();  // turned on: the window focused now counts
  ASSERT_EQ(Writes(), 2);
  EXPECT_EQ(device.written->brightness, 33);
}

TEST_F(FocusFollowTest, FollowingTurnedOnInTheFileActsAtOnceOnTheWindowFocusedNow) {
  std::ofstream(settingsFile_) << "[General]\nFollowFocus=false\n";
  fileWatch_.Changed();
  focus_.Focus(kGame);
  Rest();
  EXPECT_EQ(Writes(), 0);
  EXPECT_EQ(fileWatch_.folders, (std::vector<fs::path>{configure_, settingsFile_.parent_path()}));
  std::ofstream(settingsFile_) << "[General]\nFollowFocus=true\n";  // tarselctl follow-focus on
  fileWatch_.Changed();
  Rest();
  ASSERT_EQ(Writes(), 1);
  EXPECT_EQ(device.written->brightness, 33);
}

struct MainWindowRigWithFocus : MainWindowRig<TempFolder, FakeWindowFactory> {
  MainWindowRigWithFocus() { services.focus = &focus; }
  void Start() {
    dlg.Attach(host);
    dlg.OnInitDialog();
  }
  FakeFocusSource focus;
  FakeWindowHost host{dlg};
};

// Following asks the display server several questions: not before the first frame is painted,
// unless the window starts hidden (no frame comes) or no frame comes in time.
TEST(FocusFollowStart, AfterTheFirstFrameOrAtOnceWhenHidden) {
  struct Case {
    const char* name;
    bool keyboard;  // without one the window starts hidden in the tray
    bool paint;     // else the fallback timer fires
  };
  for (const Case c : {Case{"shown, painted", true, true}, Case{"shown, no frame", true, false},
                       Case{"hidden", false, false}}) {
    SCOPED_TRACE(c.name);
    MainWindowRigWithFocus rig;
    rig.device.present = c.keyboard;
    rig.Start();
    const bool shown = rig.host.State() != ShowState::Hidden;
    EXPECT_EQ(shown, c.keyboard);
    EXPECT_EQ(rig.focus.onFocus != nullptr, !shown) << "started before the first frame";
    if (!shown) continue;
    EXPECT_EQ(rig.host.timers[kFocusStartTimerId], kFocusStartFallbackMs);
    if (c.paint) {
      rig.host.Repaint();
      EXPECT_EQ(rig.host.timers[kFocusStartTimerId], kFocusStartAfterFrameMs) << "after the frame";
      EXPECT_EQ(rig.focus.onFocus, nullptr) << "not inside the paint pass";
      rig.host.Repaint();  // later frames change nothing
      EXPECT_EQ(rig.host.timers[kFocusStartTimerId], kFocusStartAfterFrameMs);
    }
    rig.dlg.OnTimer(kFocusStartTimerId);
    EXPECT_NE(rig.focus.onFocus, nullptr);
    EXPECT_EQ(rig.host.timers.count(kFocusStartTimerId), 0u);
    rig.host.Repaint();
    EXPECT_EQ(rig.host.timers.count(kFocusStartTimerId), 0u) << "started once";
  }
}

TEST_F(FocusFollowTest, WithoutAFocusSourceTheTrayItemIsDisabledAndSaysWhy) {
  focus_.available = false;
  probe.StopFollowingFocus();
  probe.StartFollowingFocus();
  tray.chooseMenuItem = 1;
  tray.owner->Send(WM_TRAY_NOTIFY, 0, kTrayRightButtonDown);
  EXPECT_EQ(tray.menuItems[1], u"Switch profiles with the focused application (no focus source)");
  EXPECT_EQ(tray.menuEnabled[1], false);
  EXPECT_EQ(tray.menuChecked[1], false);
  EXPECT_TRUE(ReadFollowFocusSettingsFile(settingsFile_).followFocus);  // left as it was
}

}  // namespace
}  // namespace tarsel::testing
