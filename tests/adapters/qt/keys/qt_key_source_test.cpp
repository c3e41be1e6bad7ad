// The Qt key source: what a captured key event becomes, the time it carries, and which windows
// capture.
#include "qt/keys/qt_key_source.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/messages.h"
#include "qt/painting/picture_cache.h"
#include "qt/window/qt_window_host.h"
#include "support/recording_sink.h"

namespace tarsel {
namespace {

using testing::RecordingSink;

// Sends a key event for 'A' with the window system's time stamp and auto-repeat flag.
void SendA(QWidget& widget, QEvent::Type type, quint64 timestamp, bool autoRepeat) {
  QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), autoRepeat);
  event.setTimestamp(timestamp);
  QCoreApplication::sendEvent(&widget, &event);
}

TEST(QtKeySourceTest, EventsCarryTheirOwnTimeAndRepeatsAreMarked) {
  QWidget widget;
  QtKeySource source;
  RecordingSink sink;
  ASSERT_TRUE(source.Install(sink, KeyCaptureMode::PressesAndReleases));
  SendA(widget, QEvent::KeyPress, 5000, false);
  SendA(widget, QEvent::KeyRelease, 5030, true);  // auto-repeat pair: release dropped
  SendA(widget, QEvent::KeyPress, 5030, true);
  SendA(widget, QEvent::KeyRelease, 5150, false);
  source.Remove();
  // The release was still held back (it could have been half of a repeat pair): it is handled
  // before the capture ends, so that a recording stopped at once still takes it.
  EXPECT_EQ(sink.sent, 1);
  SendA(widget, QEvent::KeyPress, 6000, false);  // not captured any more

  ASSERT_EQ(sink.messages.size(), 3u);
  std::vector<HookKeyEvent> events;
  for (const auto& [message, wParam, lParam] : sink.messages) {
    EXPECT_EQ(message, WM_HOOK_KEY);
    EXPECT_EQ(wParam, 0x41u);
    events.push_back(ParseHookKeyParam(lParam));
    ASSERT_TRUE(events.back().time.has_value());
  }
  EXPECT_FALSE(events[0].release || events[0].repeat);
  EXPECT_TRUE(events[1].repeat && !events[1].release);
  EXPECT_TRUE(events[2].release && !events[2].repeat);
  // However late the events were handled, the times between them are the window system's.
  EXPECT_EQ(KeyEventTimeBetween(*events[0].time, *events[1].time), 30u);
  EXPECT_EQ(KeyEventTimeBetween(*events[0].time, *events[2].time), 150u);
}

TEST(QtKeySourceTest, PressesOnlyModeTellsPressesAndRepeatsButNoReleases) {
  QWidget widget;
  QtKeySource source;
  RecordingSink sink;
  ASSERT_TRUE(source.Install(sink, KeyCaptureMode::PressesOnly));
  SendA(widget, QEvent::KeyPress, 1, false);
  SendA(widget, QEvent::KeyRelease, 2, true);
  SendA(widget, QEvent::KeyPress, 2, true);
  SendA(widget, QEvent::KeyRelease, 3, false);
  ASSERT_EQ(sink.messages.size(), 2u);
  EXPECT_FALSE(ParseHookKeyParam(std::get<2>(sink.messages[0])).release);
  const HookKeyEvent repeat = ParseHookKeyParam(std::get<2>(sink.messages[1]));
  EXPECT_TRUE(repeat.repeat && !repeat.release);
}

// Under X11 the toolkit often fails to mark auto-repeat: a held key arrives as release-press pairs
// that share the window system's time. Such a pair is a repeat; a release and press by hand
// never share a millisecond.
TEST(QtKeySourceTest, UnmarkedReleasePressPairsAtOneInstantAreRepeats) {
  for (KeyCaptureMode mode : {KeyCaptureMode::PressesAndReleases, KeyCaptureMode::PressesOnly}) {
    QWidget widget;
    QtKeySource source;
    RecordingSink sink;
    ASSERT_TRUE(source.Install(sink, mode));
    SendA(widget, QEvent::KeyPress, 1000, false);
    for (quint64 t : {1660, 1700, 1740}) {  // held: the pairs as X11 gave them, unmarked
      SendA(widget, QEvent::KeyRelease, t, false);
      SendA(widget, QEvent::KeyPress, t, false);
    }
    SendA(widget, QEvent::KeyRelease, 1790, false);  // let go
    SendA(widget, QEvent::KeyPress, 1850, false);    // pressed again by hand
    SendA(widget, QEvent::KeyRelease, 1900, false);
    // The last release is told once no repeat can follow it.
    QElapsedTimer waited;
    waited.start();
    const std::size_t expected = mode == KeyCaptureMode::PressesAndReleases ? 7u : 5u;
    while (sink.messages.size() < expected && waited.elapsed() < 2000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    std::vector<std::pair<bool, bool>> told;  // release, repeat
    for (const auto& [message, wParam, lParam] : sink.messages) {
      const HookKeyEvent event = ParseHookKeyParam(lParam);
      told.emplace_back(event.release, event.repeat);
    }
    using Told = std::vector<std::pair<bool, bool>>;
    if (mode == KeyCaptureMode::PressesAndReleases) {
      EXPECT_EQ(told, (Told{{false, false},
                            {false, true},
                            {false, true},
                            {false, true},
                            {true, false},
                            {false, false},
                            {true, false}}));
    } else {
      EXPECT_EQ(
          told,
          (Told{{false, false}, {false, true}, {false, true}, {false, true}, {false, false}}));
    }
  }
}

// Real key events to a skinned window with an edit, and to a standard dialog over it.
using Keys = std::vector<std::pair<int, bool>>;

// XKB key codes of keys whose side matters.
constexpr quint32 kLeftShift = 50, kRightShift = 62, kLeftCtrl = 37, kRightCtrl = 105;

// A skinned window that draws nothing and ends by no key.
class QuietHandler final : public WindowHandler {
 public:
  SkinSource Skin() const override { return {"/nonexistent/", "none.png"}; }
  void OnPaint(Canvas&) override {}
  void OnMouseDown(MouseButton, int, int) override {}
  void OnMouseUp(MouseButton, int, int) override {}
  void OnMouseMove(int, int, bool) override {}
  void OnKeyDown(uint8_t) override { ++keyDowns; }
  intptr_t OnMessage(uint32_t, uintptr_t, intptr_t) override { return 0; }
  int keyDowns = 0;
};

// A skinned window with an edit that has the focus, as the key-assignment dialog's capture
// fields do, and a plain dialog beside it, as a file picker would be.
class QtKeyCaptureTest : public ::testing::Test {
 protected:
  QtKeyCaptureTest() {
    host.Resize({300, 100});
    edit = new QLineEdit(&host.Widget());
    host.Show(ShowState::Normal);
    edit->setFocus();
    auto* layout = new QVBoxLayout(&dialog);
    dialogEdit = new QLineEdit(&dialog);
    layout->addWidget(dialogEdit);
    QApplication::processEvents();
  }

  void Key(QEvent::Type type, int key, quint32 scanCode = 0, const QString& text = {},
           bool autoRepeat = false, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           QWidget* target = nullptr) {
    QKeyEvent event(type, key, modifiers, scanCode, 0, 0, text, autoRepeat);
    QApplication::sendEvent(target ? target : edit, &event);
  }
  void Tap(int key, quint32 scanCode = 0, const QString& text = {},
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Key(QEvent::KeyPress, key, scanCode, text, false, modifiers);
    Key(QEvent::KeyRelease, key, scanCode, text, false, modifiers);
  }

  PictureCache pictures;
  QuietHandler handler;
  QtWindowHost host{handler, pictures, nullptr};
  QLineEdit* edit = nullptr;
  QDialog dialog;
  QLineEdit* dialogEdit = nullptr;
  RecordingSink sink;
  QtKeySource source;
};

TEST_F(QtKeyCaptureTest, PressesOnlyModeSendsOneMessagePerPressAndNothingTypes) {
  ASSERT_TRUE(source.Install(sink, KeyCaptureMode::PressesOnly));
  Tap(Qt::Key_A, 38, QStringLiteral("a"));
  Tap(Qt::Key_Shift, kRightShift);
  Tap(Qt::Key_Exclam, 10, QStringLiteral("!"), Qt::ShiftModifier);  // Shift+1
  Tap(Qt::Key_1, 87, QStringLiteral("1"), Qt::KeypadModifier);
  Tap(Qt::Key_Enter, 104, QStringLiteral("\r"), Qt::KeypadModifier);
  Tap(Qt::Key_Help);  // no code: swallowed without a message
  EXPECT_EQ(sink.HookKeys(),
            (Keys{{0x41, false}, {0xA1, false}, {0x31, false}, {0x61, false}, {0x6C, false}}));
  EXPECT_TRUE(edit->text().isEmpty()) << "captured keys never type into the edit";

  source.Remove();
  Tap(Qt::Key_B, 56, QStringLiteral("b"));
  EXPECT_EQ(edit->text(), QStringLiteral("b")) << "after removal keys type again";
  EXPECT_EQ(sink.HookKeys().size(), 5u);
}

TEST_F(QtKeyCaptureTest, PressesAndReleasesModeKeepsSidesApartAndRepeatsArePresses) {
  ASSERT_TRUE(source.Install(sink, KeyCaptureMode::PressesAndReleases));
  Tap(Qt::Key_Shift, kLeftShift);
  Tap(Qt::Key_Control, kRightCtrl);
  Tap(Qt::Key_Control, kLeftCtrl);
  // A held key: the window system repeats press/release pairs marked as auto-repeat.
  Key(QEvent::KeyPress, Qt::Key_Q, 24, QStringLiteral("q"));
  Key(QEvent::KeyRelease, Qt::Key_Q, 24, QStringLiteral("q"), true);
  Key(QEvent::KeyPress, Qt::Key_Q, 24, QStringLiteral("q"), true);
  Key(QEvent::KeyRelease, Qt::Key_Q, 24, QStringLiteral("q"));
  EXPECT_EQ(sink.HookKeys(), (Keys{{0xA0, false},
                                   {0xA0, true},
                                   {0xA3, false},
                                   {0xA3, true},
                                   {0xA2, false},
                                   {0xA2, true},
                                   {0x51, false},
                                   {0x51, false},
                                   {0x51, true}}));
  EXPECT_TRUE(edit->text().isEmpty());
}

TEST_F(QtKeyCaptureTest, EnterAndEscapeAreCapturedAndNeverReachTheWindow) {
  ASSERT_TRUE(source.Install(sink, KeyCaptureMode::PressesOnly));
  Tap(Qt::Key_Return, 36, QStringLiteral("\r"));
  Tap(Qt::Key_Escape, 9, QStringLiteral("\x1b"));
  Key(QEvent::KeyPress, Qt::Key_Escape, 9, QStringLiteral("\x1b"), false, Qt::NoModifier,
      &host.Widget());
  QApplication::processEvents();
  EXPECT_EQ(sink.HookKeys(), (Keys{{0x0D, false}, {0x1B, false}, {0x1B, false}}));
  EXPECT_TRUE(host.Widget().isVisible());
  EXPECT_EQ(handler.keyDowns, 0) << "the window's own key handling sees nothing";
}

// The Menu key first asks the focused widget for its context menu; while keys are captured it is
// captured like any other key. A right click still opens the field's menu.
TEST_F(QtKeyCaptureTest, TheMenuKeyIsCapturedAndOpensNoMenu) {
  ASSERT_TRUE(source.Install(sink, KeyCaptureMode::PressesOnly));
  QContextMenuEvent fromKey(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            edit->mapToGlobal(QPoint(5, 5)));
  EXPECT_TRUE(QApplication::sendEvent(edit, &fromKey)) << "taken by the capture";
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  Tap(Qt::Key_Menu, 135);
  EXPECT_EQ(sink.HookKeys(), (Keys{{0x5D, false}}));

  QContextMenuEvent fromMouse(QContextMenuEvent::Mouse, QPoint(5, 5),
                              edit->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(edit, &fromMouse);
  QWidget* menu = QApplication::activePopupWidget();
  EXPECT_NE(menu, nullptr) << "the mouse's context menu stays";
  if (menu) menu->close();
}

TEST_F(QtKeyCaptureTest, StandardDialogsOverTheWindowKeepTheirKeys) {
  ASSERT_TRUE(source.Install(sink, KeyCaptureMode::PressesOnly));
  dialog.show();
  dialogEdit->setFocus();
  QApplication::processEvents();
  Tap(Qt::Key_X, 53, QStringLiteral("x"), Qt::NoModifier);
  Key(QEvent::KeyPress, Qt::Key_X, 53, QStringLiteral("x"), false, Qt::NoModifier, dialogEdit);
  EXPECT_EQ(dialogEdit->text(), QStringLiteral("x")) << "a file name can be typed";
  EXPECT_EQ(sink.HookKeys(), (Keys{{0x58, false}})) << "only the skinned window's key was captured";
  // Escape still closes the picker.
  Key(QEvent::KeyPress, Qt::Key_Escape, 9, QStringLiteral("\x1b"), false, Qt::NoModifier,
      dialogEdit);
  QApplication::processEvents();
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace tarsel
