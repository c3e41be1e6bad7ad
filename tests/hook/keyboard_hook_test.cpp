/*
 * Checks that KeyboardHook passes a capture mode to its key source and tracks what it holds: the
 * second argument of installhook picks the mode (0 presses only, 1 presses and releases),
 * installing again first removes the earlier capture, removehook removes only an installed capture
 * and only once, and the hook's end removes one still held.
 */
#include "hook/keyboard_hook.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/fake_key_source.h"
#include "support/recording_sink.h"

namespace tarsel {
namespace {

using testing::FakeKeySource;

using testing::RecordingSink;

TEST(KeyboardHookTest, ModesSelectWhatTheWindowReceives) {
  FakeKeySource source;
  RecordingSink window;
  KeyboardHook hook(source);

  ASSERT_TRUE(hook.installhook(window, 0));
  EXPECT_EQ(source.mode, KeyCaptureMode::PressesOnly);
  source.Press(0x41);
  source.Release(0x41);
  // In mode 0 only the press of 0x41 reaches the window, as {code, false}; the release is not
  // posted.
  EXPECT_EQ(window.HookKeys(), (std::vector<std::pair<int, bool>>{{0x41, false}}));

  // Cleared so the second check sees only the events of the reinstalled capture.
  window.messages.clear();
  ASSERT_TRUE(hook.installhook(window, 1));
  EXPECT_EQ(source.removals, 1) << "installing again first removes the earlier capture";
  EXPECT_EQ(source.mode, KeyCaptureMode::PressesAndReleases);
  source.Press(0xA0);
  source.Release(0xA0);
  EXPECT_EQ(window.HookKeys(), (std::vector<std::pair<int, bool>>{{0xA0, false}, {0xA0, true}}));
}

TEST(KeyboardHookTest, RemoveOnlyWhatWasInstalled) {
  FakeKeySource source;
  RecordingSink window;
  {
    KeyboardHook hook(source);
    hook.removehook();
    EXPECT_EQ(source.removals, 0) << "nothing installed, nothing removed";

    source.works = false;
    EXPECT_FALSE(hook.installhook(window, 0));
    EXPECT_FALSE(hook.IsInstalled());
    hook.removehook();
    EXPECT_EQ(source.removals, 0) << "a failed install is not removed";

    source.works = true;
    EXPECT_TRUE(hook.installhook(window, 0));
    hook.removehook();
    // The second removehook finds nothing held, so removals stays at 1.
    hook.removehook();
    EXPECT_EQ(source.removals, 1);
    EXPECT_TRUE(hook.installhook(window, 0));
  }
  EXPECT_EQ(source.removals, 2) << "the hook's end removes a capture still held";
  EXPECT_FALSE(source.Installed());
}

}  // namespace
}  // namespace tarsel
