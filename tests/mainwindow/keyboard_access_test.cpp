// A keyboard that is connected but closed to this user: the window names the problem and its fix
// instead of calling the keyboard missing.
#include <gtest/gtest.h>

#include <string>

#include "config/utf_text.h"
#include "main_window_fixture.h"
#include "platform/messages.h"
#include "support/closed_keyboard.h"

namespace tarsel::testing {
namespace {

constexpr char kDenied[] = "Failed to open a device with path '/dev/hidraw3': Permission denied";
constexpr char16_t kDenied16[] =
    u"Failed to open a device with path '/dev/hidraw3': Permission denied";

class KeyboardAccessTest : public MainWindowTest {
 protected:
  struct Expected {
    std::u16string_view opening, fixStart, fixEnd, caption;
  };

  void ExpectNamedWithItsFix(const ShownMessageBox& box, const Expected& e) {
    const std::u16string& text = box.text;
    EXPECT_TRUE(text.starts_with(e.opening)) << Utf16ToUtf8(text);
    EXPECT_NE(text.find(kDenied16), std::u16string::npos) << "the transport's words, unchanged";
    const auto fix = text.find(e.fixStart);
    EXPECT_NE(fix, std::u16string::npos) << Utf16ToUtf8(text);
    EXPECT_NE(text.find(e.fixEnd, fix), std::u16string::npos) << Utf16ToUtf8(text);
    EXPECT_EQ(box.caption, e.caption);
  }

  // Start-up, a replug that changes nothing, the tray, the keyboard opening and closing again.
  void ToldOncePerRunOfFailures(const char* language, const Expected& e) {
    settings.values["Language"] = language;
    device.present = false;
    device.openProblem = OpenProblem(true, kDenied);
    Start();
    EXPECT_EQ(host.state, ShowState::Hidden);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    ExpectNamedWithItsFix(dialogs.shown[0], e);

    // Unplugged and plugged again without the fix: the same run, told once.
    host.Messages().Send(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
    host.Messages().Send(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
    EXPECT_EQ(dialogs.shown.size(), 1u);

    // Asked for the window from the tray: the answer is why it cannot come, not "no keyboard".
    tray.owner->Send(WM_TRAY_NOTIFY, 0, kTrayLeftDoubleClick);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    ExpectNamedWithItsFix(dialogs.shown[1], e);
    EXPECT_TRUE(tray.balloons.empty());
    EXPECT_EQ(host.state, ShowState::Hidden);

    // Fixed: the keyboard opens and is read, which ends the run.
    device.commandOpen = true;
    host.Messages().Send(WM_DEVICE_STATE_READY, 0, 0);
    // Closed to the user again after a replug: a new run, told again.
    device.commandOpen = false;
    host.Messages().Send(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
    host.Messages().Send(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
    ASSERT_EQ(dialogs.shown.size(), 3u);
    ExpectNamedWithItsFix(dialogs.shown[2], e);

    // Really gone: the tray tells of a missing keyboard as before.
    device.openProblem = {};
    tray.owner->Send(WM_TRAY_NOTIFY, 0, kTrayLeftDoubleClick);
    EXPECT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(tray.balloons.size(), 1u);
  }
};

TEST_F(KeyboardAccessTest, EnglishIsToldOncePerRunOfFailures) {
  ToldOncePerRunOfFailures(
      "english", {u"The keyboard is connected, but this user may not open it (", u"udev rule",
                  u"replug", u"Keyboard access"});
}

TEST_F(KeyboardAccessTest, ChineseIsToldOncePerRunOfFailures) {
  ToldOncePerRunOfFailures("chinese", {u"键盘已连接，但当前用户无权打开它（", u"udev 规则",
                                       u"重新插入键盘", u"键盘访问权限"});
}

TEST_F(KeyboardAccessTest, WithoutATrayTheShownWindowNamesTheProblemInsteadOfAMissingKeyboard) {
  device.present = false;
  device.openProblem = OpenProblem(true, kDenied);
  tray.available = false;
  Start();
  EXPECT_EQ(host.state, ShowState::Normal);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_NE(dialogs.shown[0].text.find(kDenied16), std::u16string::npos);
}

// Another reason not to open (busy, say) is not the user's permission: no access message.
TEST_F(KeyboardAccessTest, AnotherFailureToOpenIsNoAccessProblem) {
  device.present = false;
  device.openProblem = OpenProblem(false, "Failed to open a device: Device or resource busy");
  Start();
  host.Messages().Send(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
  EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace tarsel::testing
