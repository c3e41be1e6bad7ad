// The Qt key source: what a captured key event becomes, and the time it carries.
#include "qt_key_source.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <tuple>
#include <vector>

#include "platform/messages.h"

namespace tarsel {
namespace {

struct PostedKeys final : MessageSink {
  void Post(uint32_t m, uintptr_t w, intptr_t l) override { posted.emplace_back(m, w, l); }
  intptr_t Send(uint32_t, uintptr_t, intptr_t) override { return 0; }
  std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> posted;
};

// Sends a key event for 'A' with the window system's time stamp and auto-repeat flag.
void SendA(QWidget& widget, QEvent::Type type, quint64 timestamp, bool autoRepeat) {
  QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), autoRepeat);
  event.setTimestamp(timestamp);
  QCoreApplication::sendEvent(&widget, &event);
}

TEST(QtKeySourceTest, EventsCarryTheirOwnTimeAndRepeatsAreMarked) {
  QWidget widget;
  QtKeySource source;
  PostedKeys sink;
  ASSERT_TRUE(source.Install(sink, KeyCaptureMode::PressesAndReleases));
  SendA(widget, QEvent::KeyPress, 5000, false);
  SendA(widget, QEvent::KeyRelease, 5030, true);  // auto-repeat pair: release dropped
  SendA(widget, QEvent::KeyPress, 5030, true);
  SendA(widget, QEvent::KeyRelease, 5150, false);
  source.Remove();
  SendA(widget, QEvent::KeyPress, 6000, false);  // not captured any more

  ASSERT_EQ(sink.posted.size(), 3u);
  std::vector<HookKeyEvent> events;
  for (const auto& [message, wParam, lParam] : sink.posted) {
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

TEST(QtKeySourceTest, PressesOnlyModeTellsNeitherReleasesNorRepeats) {
  QWidget widget;
  QtKeySource source;
  PostedKeys sink;
  ASSERT_TRUE(source.Install(sink, KeyCaptureMode::PressesOnly));
  SendA(widget, QEvent::KeyPress, 1, false);
  SendA(widget, QEvent::KeyPress, 2, true);
  SendA(widget, QEvent::KeyRelease, 3, false);
  ASSERT_EQ(sink.posted.size(), 1u);
  EXPECT_FALSE(ParseHookKeyParam(std::get<2>(sink.posted[0])).release);
}

}  // namespace
}  // namespace tarsel
