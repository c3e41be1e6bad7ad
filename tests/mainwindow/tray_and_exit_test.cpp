/*
 * Tests of the main window's tray icon and menu, its close and exit paths, its connection status
 * and the messages it shows when something outside the keyboard fails. Most tests call Start() and
 * then act through tray notifications, window messages or host clicks. They check what the fakes
 * recorded: tray items, balloons and tips, host state and endResult, dialogs, launcher and shell
 * calls. Two tests build their own window from a fresh FakeServices so that a language value is in
 * place before OnInitDialog reads it. Keymap results are checked by parsing keymap.bin back with
 * ParseKeymapBytes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "config/action_store.h"
#include "config/keymap_file.h"
#include "config/utf_text.h"
#include "keyassign/host_action.h"
#include "main_window_fixture.h"
#include "platform/messages.h"
#include "skin/skin_palette.h"
#include "support/fake_sdk_sharing.h"

namespace tarsel::testing {
namespace {

TEST_F(MainWindowTest, TrayDoubleClickShowsWindowOnlyWithKeyboard) {
  Start();
  // The window is hidden first so the double click has something to bring back, and the assertion
  // makes sure the test starts from Hidden.
  probe.HideWindow();
  ASSERT_EQ(host.state, ShowState::Hidden);
  tray.owner->Send(WM_TRAY_NOTIFY, 0, kTrayLeftDoubleClick);
  EXPECT_EQ(host.state, ShowState::Normal);
  EXPECT_TRUE(tray.balloons.empty());

  // Unplugged: a hidden window stays hidden and the balloon says why.
  probe.HideWindow();
  // With the command link reported closed, the same double click counts as no keyboard, so the
  // window stays hidden and a Warning balloon is added instead.
  device.commandOpen = false;
  tray.owner->Send(WM_TRAY_NOTIFY, 0, kTrayLeftDoubleClick);
  EXPECT_EQ(host.state, ShowState::Hidden);
  ASSERT_EQ(tray.balloons.size(), 1u);
  EXPECT_EQ(tray.balloons[0].title, u"Warning");
  EXPECT_EQ(tray.balloons[0].text, u"No Gaming Keyboard Detected!");

  // Other mouse messages, and the notice with another code, do nothing.
  tray.owner->Send(WM_TRAY_NOTIFY, 0, 0x0201);
  // The balloon count staying at one shows that neither of these messages added a balloon, and the
  // empty menu list shows that neither opened the menu.
  tray.owner->Send(WM_NO_DEVICE_NOTICE, 14, 0);
  EXPECT_EQ(tray.balloons.size(), 1u);
  EXPECT_TRUE(tray.menuItems.empty());
}

TEST_F(MainWindowTest, TrayMenuItemsFollowLanguage) {
  // Each tuple holds a Language setting value and the three menu labels expected for it, in menu
  // order.
  for (auto [language, autostart, follow, item] :
       {std::tuple{"english", u"Start at login",
                   u"Switch profiles with the focused application (not available on this desktop)",
                   u"Exit"},
        std::tuple{"chinese", u"登录时启动", u"随焦点应用切换配置（此桌面不支持）", u"退出"}}) {
    FakeServices desktop;
    desktop.settings.values["Language"] = language;
    FakeKeyboardSession d;
    // Each language gets fresh services, so its Language value is stored before the window is
    // built; the fixture's window system, the local session and the test folder are combined with
    // it.
    AppServices local = desktop.With(windows, d, folder.path());
    FakeTray& t = desktop.tray;
    auto c = std::make_unique<Configuration>();
    CVelkanDlg w(local, *c, *library, dialogPorts.Ports());
    FakeWindowHost h(w);
    w.Attach(h);
    // OnInitDialog is called directly after Attach, instead of Start(), so the tray icon is
    // created on this loop's FakeTray before the right click.
    w.OnInitDialog();
    t.owner->Send(WM_TRAY_NOTIFY, 0, kTrayRightButtonDown);
    ASSERT_EQ(t.menuItems.size(), 3u);
    EXPECT_EQ(t.menuItems[0], autostart);
    EXPECT_EQ(t.menuItems[1], follow);
    EXPECT_EQ(t.menuItems[2], item);
    // No focus source is set in these services, and the follow item is listed but disabled, with a
    // label saying it is not available.
    EXPECT_EQ(t.menuEnabled, (std::vector<bool>{true, false, true}));
    // chooseMenuItem is never set here, so the menu closes without a choice and endResult stays
    // empty.
    EXPECT_FALSE(h.endResult) << "dismissing the menu keeps the program running";
  }
}

// The window and the tray icon's tip say whether a keyboard is connected and answers, and follow
// it.
TEST_F(MainWindowTest, WindowAndTrayTipShowWhetherAKeyboardIsConnected) {
  struct Case {
    const char* language;
    std::u16string_view connected, none, silent, silentTip;
  } cases[] = {{"english", u"Keyboard connected", u"No keyboard connected",
                u"Connected, not answering", u"Keyboard connected but not answering"},
               {"chinese", u"键盘已连接", u"未连接键盘", u"已连接，无响应", u"键盘已连接但无响应"}};
  for (const Case& c : cases) {
    FakeServices desktop;
    desktop.settings.values["Language"] = c.language;
    FakeKeyboardSession d;
    AppServices local = desktop.With(windows, d, folder.path());
    auto config = std::make_unique<Configuration>();
    CVelkanDlg w(local, *config, *library, dialogPorts.Ports());
    FakeWindowHost h(w);
    w.Attach(h);
    w.OnInitDialog();
    // The tip is the title, an em dash, then the tip text if one is given, else the label text;
    // the label must also appear in kStatusTextColour on a fresh frame, next to the lamp image.
    const auto expectShown = [&](std::u16string_view text, const char* lamp,
                                 std::optional<std::u16string_view> tip = std::nullopt) {
      EXPECT_EQ(desktop.tray.tip,
                u"Tarsel Gaming Keyboard \u2014 " + std::u16string(tip.value_or(text)));
      h.Repaint();
      const DrawCall* label = h.lastFrame.FindText(text);
      ASSERT_NE(label, nullptr) << c.language;
      EXPECT_EQ(label->colour, kStatusTextColour);
      EXPECT_NE(h.lastFrame.FindImage(lamp), nullptr) << lamp;
    };
    expectShown(c.connected, "link-on.png");

    d.commandOpen = false;  // unplugged: the session closed the link
    // A removal message while the link is closed turns the label and tip to the no-keyboard text
    // and the lamp off.
    h.Messages().Send(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
    expectShown(c.none, "link-off.png");

    d.commandOpen = true;  // back, and read again
    h.Messages().Send(WM_DEVICE_STATE_READY, 0, 0);
    expectShown(c.connected, "link-on.png");

    // A silent keyboard uses different words in the tip than on the window, for example
    // "Connected, not answering" on the window and "Keyboard connected but not answering" in the
    // tip.
    d.answering = false;  // hung: the reads after a refresh went unanswered
    h.Messages().Send(WM_DEVICE_STATE_READY, 0, 0);
    expectShown(c.silent, "link-off.png", c.silentTip);
    d.answering = true;  // it answers again
    h.Messages().Send(WM_DEVICE_STATE_READY, 0, 0);
    expectShown(c.connected, "link-on.png");
  }
}

TEST_F(MainWindowTest, TrayExitEndsWithoutWritingKeymap) {
  Start();
  // These bytes are compared after Exit to show that the edit to brightness never reached the
  // file.
  const auto before = ReadAll(Keymap());
  config->block.brightness = 42;  // unsaved edit
  // Without SDK sharing the menu has three items, so index 2 is Exit.
  tray.chooseMenuItem = 2;
  tray.owner->Send(WM_TRAY_NOTIFY, 0, kTrayRightButtonDown);
  EXPECT_EQ(host.endResult, 1);
  EXPECT_EQ(ReadAll(Keymap()), before);
}

TEST_F(MainWindowTest, StartAtLoginIsSwitchedFromTheTrayMenuAndShowsItsState) {
  // The entry lies inside the test folder, so turning start at login on and off creates and
  // removes a real file there.
  services.autostart = {folder.path() / "config/autostart/tarsel.desktop", "/usr/bin/tarsel"};
  Start();
  const auto openMenu = [&](std::optional<std::size_t> choice) {
    tray.chooseMenuItem = choice;
    tray.owner->Send(WM_TRAY_NOTIFY, 0, kTrayRightButtonDown);
  };
  openMenu(std::nullopt);
  // All three items are unchecked because no autostart entry exists yet.
  EXPECT_EQ(tray.menuChecked, (std::vector<bool>{false, false, false}));

  openMenu(0);
  EXPECT_TRUE(std::filesystem::exists(services.autostart.entry));
  openMenu(std::nullopt);
  EXPECT_EQ(tray.menuChecked, (std::vector<bool>{true, false, false})) << "the entry written is on";

  openMenu(0);
  EXPECT_FALSE(std::filesystem::exists(services.autostart.entry));
  EXPECT_FALSE(host.endResult) << "only Exit ends the program";
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(MainWindowTest, StartAtLoginThatCannotBeWrittenIsTold) {
  // A plain file named config blocks the config/autostart folder the entry needs, so writing the
  // entry fails.
  std::ofstream(folder.path() / "config") << "a file where the folder should be";
  services.autostart = {folder.path() / "config/autostart/tarsel.desktop", "/usr/bin/tarsel"};
  Start();
  // Dialogs already shown during Start are counted, so only the message from the menu choice is
  // checked.
  const std::size_t before = dialogs.shown.size();
  tray.chooseMenuItem = 0;
  tray.owner->Send(WM_TRAY_NOTIFY, 0, kTrayRightButtonDown);
  ASSERT_EQ(dialogs.shown.size(), before + 1);
  EXPECT_TRUE(dialogs.shown.back().text.starts_with(u"Start at login could not be changed: "));
  EXPECT_EQ(dialogs.shown.back().caption, u"Start at login");
}

TEST_F(MainWindowTest, CloseButtonWritesTheSavedCopy) {
  Start();
  // Closing writes savedBlock, not block: the file must hold 11, and the unsaved 42 is dropped.
  config->savedBlock.brightness = 11;
  config->block.brightness = 42;  // unsaved edit, discarded
  host.Click(985, 12);
  EXPECT_EQ(host.endResult, 1);
  auto onDisk = std::make_unique<Configuration>();
  ParseKeymapBytes(ReadAll(Keymap()), onDisk->block, onDisk->store, false);
  EXPECT_EQ(onDisk->block.brightness, 11);
}

// tarselctl apply stores a file's key assignments in keymap.bin while the window runs: the keys
// launch what the file now says, and the window's next save keeps them instead of writing its own
// older ones over them.
TEST_F(MainWindowTest, KeyAssignmentsAnotherProgramStoredAreTakenNotWrittenOver) {
  Start();
  auto other = std::make_unique<Configuration>();
  other->block = config->block;
  ActionRecord& record = other->store.records[200];
  record.keyCode = 0x70;
  record.kind = KindStartup;
  WriteUtf16Field(record.path, u"/home/user/game.sh");
  // A Live save writes keymap.bin in the window's folder while the window keeps its own, older
  // configuration in memory.
  ASSERT_TRUE(SaveKeymapFile(*other, folder.path(), KeymapSource::Live).ok());

  // Only the configuration written to disk assigns a path to this key, so a launch of that path
  // shows that the window read the file.
  dlg.OnMessage(WM_HOST_ACTION_KEY, 0x70, 0);
  ASSERT_EQ(shell.opened.size(), 1u);
  // Each opened entry is a name and its folder; joining the folder with the name gives the full
  // path.
  EXPECT_EQ(shell.opened[0].second / shell.opened[0].first, "/home/user/game.sh");

  host.Messages().Send(WM_DEVICE_STATE_READY, 0, 0);  // a refresh saves keymap.bin
  // Both the refresh and the cancel write keymap.bin; record 200 surviving both shows that the
  // window's saves kept the other program's assignment.
  probe.flows().Cancel();                             // back to the saved state, and saved again
  auto onDisk = std::make_unique<Configuration>();
  ParseKeymapBytes(ReadAll(Keymap()), onDisk->block, onDisk->store, false);
  EXPECT_EQ(RecordPath(onDisk->store.records[200]), u"/home/user/game.sh");
  EXPECT_TRUE(dialogs.shown.empty());
}

// What fails outside the keyboard is told like a keymap.bin that cannot be saved: once when a run
// of failures starts, again only after a success ended it.
TEST_F(MainWindowTest, LaunchesThatFailAreToldOncePerRunOfFailures) {
  Start();
  // Record 200 is given a startup action in the live configuration, so the key message in the
  // first case launches this path through the shell.
  ActionRecord& record = config->store.records[200];
  record.keyCode = 0x70;
  record.kind = KindStartup;
  WriteUtf16Field(record.path, u"/home/user/game.sh");
  struct Case {
    const char* what;
    std::function<void(bool works)> arrange;
    std::function<void()> act;
    std::u16string message;
  };
  // arrange sets whether the fake succeeds, act triggers the action, and message is the start of
  // the dialog text expected.
  const Case cases[] = {
      {"host action", [&](bool works) { shell.works = works; },
       [&] { dlg.OnMessage(WM_HOST_ACTION_KEY, 0x70, 0); },
       u"The action of this key could not be carried out: /home/user/game.sh"},
      {"home page", [&](bool works) { launcher.works = works; }, [&] { probe.OpenHomePage(); },
       u"The home page could not be opened: "},
      {"updater", [&](bool works) { launcher.works = works; }, [&] { probe.LaunchUpdater(); },
       u"The updater could not be started: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = dialogs.shown.size();
    c.arrange(false);
    c.act();
    ASSERT_EQ(dialogs.shown.size(), before + 1);
    EXPECT_EQ(dialogs.shown.back().text.substr(0, c.message.size()), c.message);
    // Trace: the first failure shows message 1, this repeat shows nothing, the success ends the
    // run, and the next failure shows message 2, for before + 2.
    c.act();  // still failing: no second message
    EXPECT_EQ(dialogs.shown.size(), before + 1);
    c.arrange(true);
    c.act();  // works again, which ends the run
    c.arrange(false);
    c.act();
    EXPECT_EQ(dialogs.shown.size(), before + 2);
    // The fake is set back to working so the next case starts outside a run of failures.
    c.arrange(true);
  }
}

TEST_F(MainWindowTest, HelpPanelClosesOnNextClickWithoutActing) {
  Start();
  // The help panel opens from this click, and its frame shows HelpWindow.png and the Update
  // Firmware row.
  host.Click(940, 10);
  EXPECT_TRUE(probe.state().helpPanelOpen);
  EXPECT_NE(host.lastFrame.FindImage("HelpWindow.png"), nullptr);
  EXPECT_NE(host.lastFrame.FindText(u"Update Firmware"), nullptr);
  host.Click(985, 12);  // the close button, but the click only closes the panel
  EXPECT_FALSE(probe.state().helpPanelOpen);
  EXPECT_FALSE(host.endResult);
  EXPECT_EQ(host.lastFrame.FindImage("HelpWindow.png"), nullptr);

  // Second row starts the updater without asking and without comparing versions.
  host.Click(940, 10);
  // This click lands in the panel's second row, which starts the updater with no question asked,
  // so no dialog appears.
  host.Click(900, 22 + 25 + 5);
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0], folder.path() / "Tarsel_Update.exe");
  EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace tarsel::testing

namespace tarsel::testing {
namespace {

TEST_F(MainWindowTest, SharingTheLightingIsSwitchedFromTheTrayMenu) {
  FakeSdkSharing sharing;
  // Sharing is set before Start, so the menu gains a fourth item.
  services.sdkSharing = &sharing;
  Start();
  const auto openMenu = [&](std::optional<std::size_t> choice) {
    tray.chooseMenuItem = choice;
    tray.owner->Send(WM_TRAY_NOTIFY, 0, kTrayRightButtonDown);
  };
  openMenu(std::nullopt);
  // The sharing item sits at index 2 and pushes Exit to index 3.
  ASSERT_EQ(tray.menuItems.size(), 4u);
  EXPECT_EQ(tray.menuItems[2], u"Share the lighting with RGB programs (OpenRGB SDK)");
  EXPECT_EQ(tray.menuItems[3], u"Exit");
  EXPECT_EQ(tray.menuChecked[2], false);

  openMenu(2);
  // requests records each state the menu asked for, here one request to turn sharing on.
  EXPECT_EQ(sharing.requests, std::vector<bool>{true});
  openMenu(std::nullopt);
  EXPECT_EQ(tray.menuChecked[2], true);

  // A setting that cannot be stored is told, and the item stays as it was.
  sharing.refusal = "permission denied";
  // With a refusal set, the request fails: on stays true, the item keeps its check and the reason
  // appears in a dialog.
  openMenu(2);
  EXPECT_TRUE(sharing.on);
  ASSERT_FALSE(dialogs.shown.empty());
  EXPECT_EQ(dialogs.shown.back().text, u"The setting could not be stored: permission denied");
  EXPECT_FALSE(host.endResult);

  openMenu(3);
  EXPECT_EQ(host.endResult, 1);
}

}  // namespace
}  // namespace tarsel::testing
