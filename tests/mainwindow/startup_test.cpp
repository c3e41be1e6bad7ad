#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "config/keymap_file.h"
#include "config/utf_text.h"
#include "macro/macro_library.h"
#include "main_window_fixture.h"
#include "platform/messages.h"
#include "support/fake_file_watch.h"
#include "support/fake_focus_source.h"

namespace tarsel::testing {
namespace {

TEST_F(MainWindowTest, KeymapIsInTheBlockBeforeTheKeyboardIsRead) {
  // A keymap.bin from an earlier run, with values the keyboard will later overwrite.
  auto saved = std::make_unique<Configuration>();
  saved->block.brightness = 33;
  saved->block.effect = 5;
  WriteAll(Keymap(), SerializeKeymap(saved->block, saved->store));

  bool checked = false;
  device.onStartInitialRead = [&] {
    checked = true;
    EXPECT_EQ(config->block.brightness, 33);
    EXPECT_EQ(config->savedBlock.effect, 5) << "saved copy taken before the read starts";
    EXPECT_FALSE(tray.present) << "the tray icon comes last";
  };
  Start();
  ASSERT_TRUE(checked);
  EXPECT_EQ(device.calls,
            (std::vector<std::string>{"OpenAndStartInitialRead", "OpenAndStartListener"}));
  EXPECT_TRUE(tray.present);
  EXPECT_EQ(tray.tip, u"Tarsel Gaming Keyboard \u2014 Keyboard connected");
  EXPECT_EQ(host.title, u"Tarsel Gaming Keyboard");
  EXPECT_EQ(host.state, ShowState::Normal);
  EXPECT_EQ(host.clientSize, (Size{1000, 645}));
  EXPECT_EQ(probe.brightnessSlider().RangeMax(), 50);
  EXPECT_EQ(probe.speedSlider().RangeMax(), 9);
  EXPECT_EQ(probe.reportRateSlider().RangeMax(), 3);
  EXPECT_EQ(probe.reportRateSlider().ControlId(), kReportRateSliderId);
  EXPECT_TRUE(dialogs.shown.empty());

  // The sliders show the loaded values, so painting keeps them in the block.
  EXPECT_EQ(probe.brightnessSlider().GetPos(), 33);
  host.Repaint();
  EXPECT_EQ(config->block.brightness, 33);
}

TEST_F(MainWindowTest, MissingKeymapIsCreated) {
  Start();
  EXPECT_EQ(ReadAll(Keymap()).size(), 206920u);
}

// A keymap.bin that is there but cannot be read holds assignments that are not in use and that the
// next save replaces: the user hears of it at start.
TEST_F(MainWindowTest, AKeymapThatCannotBeReadAtStartIsTold) {
  std::filesystem::create_directory(Keymap());
  Start();
  ASSERT_FALSE(dialogs.shown.empty());
  EXPECT_TRUE(dialogs.shown[0].text.starts_with(
      u"keymap.bin could not be read (cannot open: Is a directory)"))
      << Utf16ToUtf8(dialogs.shown[0].text);
  EXPECT_EQ(dialogs.shown[0].caption, u"Settings");
}

TEST_F(MainWindowTest, AKeymapThatCannotBeMadeAtStartIsAFailedSave) {
  services.programFolder = folder.path() / "gone/";
  Start();
  ASSERT_FALSE(dialogs.shown.empty());
  EXPECT_TRUE(dialogs.shown[0].text.starts_with(u"keymap.bin could not be saved (cannot open: "))
      << Utf16ToUtf8(dialogs.shown[0].text);
}

// In Chinese the window's file failures are told in Chinese words around the file's name and the
// system's own reason: keymap.bin and MacroDefine.bin that cannot be read or written, the start
// at login entry and the settings file that cannot be written.
TEST_F(MainWindowTest, FileFailuresInChineseHaveNoEnglishWordsAroundTheSystemsReason) {
  settings.values["Language"] = "chinese";
  std::filesystem::create_directory(Keymap());
  std::filesystem::create_directory(folder.path() / kMacroFileName);
  std::ofstream(folder.path() / "config") << "a file where the folder should be";
  services.autostart = {folder.path() / "config/autostart/tarsel.desktop", "/usr/bin/tarsel"};
  FakeFocusSource focus;
  FakeFileWatch fileWatch;
  services.focus = &focus;
  services.fileWatch = &fileWatch;
  services.settingsFile = folder.path() / "settings";
  std::filesystem::create_directory(services.settingsFile);
  Start();
  host.Repaint();  // the first frame starts following the focus
  if (host.timers.count(kFocusStartTimerId)) dlg.OnTimer(kFocusStartTimerId);
  host.Click(100, 350);                // Macro Management
  for (std::size_t item : {0u, 1u}) {  // Start at login, Switch profiles with the focus
    tray.chooseMenuItem = item;
    tray.owner->Send(WM_TRAY_NOTIFY, 0, kTrayRightButtonDown);
  }
  host.Click(985, 12);  // the close button stores the saved copy

  const std::u16string_view expected[] = {u"无法读取 keymap.bin（", u"无法读取 MacroDefine.bin（",
                                          u"无法更改登录时启动：", u"无法保存设置：",
                                          u"无法保存 keymap.bin（"};
  ASSERT_EQ(dialogs.shown.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    std::u16string text = dialogs.shown[i].text;
    SCOPED_TRACE(Utf16ToUtf8(text));
    EXPECT_TRUE(text.starts_with(expected[i]));
    // What may stay in Latin letters: the file names and the system's reason.
    for (int error = 1; error < 134; ++error) {
      const std::u16string reason = Utf8ToUtf16(std::strerror(error)).value_or(u"");
      for (std::size_t at; !reason.empty() && (at = text.find(reason)) != text.npos;) {
        text.erase(at, reason.size());
      }
    }
    for (std::u16string_view name : {u"keymap.bin", u"MacroDefine.bin"}) {
      if (const std::size_t at = text.find(name); at != text.npos) text.erase(at, name.size());
    }
    EXPECT_TRUE(std::none_of(
        text.begin(), text.end(),
        [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }))
        << "left: " << Utf16ToUtf8(text);
  }
}

TEST_F(MainWindowTest, WithoutKeyboardTheWindowStaysHiddenBehindTheTray) {
  device.present = false;
  Start();
  EXPECT_EQ(host.state, ShowState::Hidden);
  EXPECT_TRUE(tray.present);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(MainWindowTest, WithoutKeyboardOrTrayTheWindowShowsAndSaysWhy) {
  device.present = false;
  tray.available = false;
  Start();
  EXPECT_EQ(host.state, ShowState::Normal);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, u"No Gaming Keyboard Detected!");
  // The minimise button cannot hide a window nothing could bring back.
  host.Click(965, 10);
  EXPECT_EQ(host.state, ShowState::Minimised);
}

TEST_F(MainWindowTest, FailedDeviceWatchIsReportedAndStartUpGoesOn) {
  deviceChanges.works = false;
  Start();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, u"Cannot register for Wdm2 class device notification");
  EXPECT_EQ(host.state, ShowState::Normal);
}

TEST_F(MainWindowTest, DeviceChangesReachTheSessionOnTheUiThread) {
  Start();
  ASSERT_TRUE(deviceChanges.handler);
  deviceChanges.handler(DeviceChange::Removal);
  deviceChanges.handler(DeviceChange::Arrival);
  EXPECT_EQ(device.calls.size(), 2u) << "posted, not run on the watch's thread";
  host.PumpAll();
  EXPECT_EQ(device.calls.back(), "Arrival");
  EXPECT_EQ(device.calls[device.calls.size() - 2], "Removal");
}

TEST_F(MainWindowTest, ShutdownRemovesTrayStopsWatchAndSession) {
  Start();
  dlg.OnDestroy();
  EXPECT_FALSE(tray.present);
  EXPECT_EQ(deviceChanges.stopped, 1);
  EXPECT_EQ(device.calls.back(), "Shutdown");
}

TEST_F(MainWindowTest, LanguageSelectsTextsAndSkinFolder) {
  struct Case {
    const char* value;  // nullptr: no value stored
    Language expected;
  } cases[] = {{nullptr, Language::English},    {"chinese", Language::Chinese},
               {"Chinese", Language::English},  {"CHINESE", Language::English},
               {"chinese ", Language::English}, {"english", Language::English}};
  for (const Case& c : cases) {
    FakeSettings s;
    if (c.value) s.values["Language"] = c.value;
    EXPECT_EQ(ReadLanguage(s), c.expected) << (c.value ? c.value : "(none)");
  }
  EXPECT_EQ(SkinFolder("/opt/t/", Language::Chinese), "/opt/t/png/chinese/");
  EXPECT_EQ(SkinFolder("/opt/t/", Language::English), "/opt/t/png/english/");

  settings.values["Language"] = "chinese";
  Start();
  EXPECT_EQ(dlg.Skin().folder, (folder.path() / "png/chinese/").string());
  EXPECT_EQ(dlg.Skin().background, "main.png");
  host.Repaint();
  EXPECT_NE(host.lastFrame.FindText(u"保存"), nullptr);
  EXPECT_EQ(host.lastFrame.FindText(u"Save"), nullptr);
}

}  // namespace
}  // namespace tarsel::testing
