// The macro manager on the Qt adapter: real widget, real mouse and key events, the real key
// source. Key events wait in the queue behind a busy UI thread and are still timed as they
// happened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>
#include <vector>

#include "adapters/qt/mouse_events.h"
#include "qt/window/qt_window_host.h"
#include "support/event_loop.h"
#include "support/macro_manager_rig.h"

namespace tarsel::testing {
namespace {

// A key event queued for the widget with the time the window system gave it.
void QueueKey(QWidget& w, QEvent::Type type, int key, quint64 timestamp) {
  auto* event = new QKeyEvent(type, key, Qt::NoModifier);
  event->setTimestamp(timestamp);
  QCoreApplication::postEvent(&w, event);
}

TEST(QtMacroManagerTest, RecordsRealKeyEventsAtTheTimesTheyHappened) {
  MacroManagerRig rig;
  MacroLibrary master{};
  master.records[0].SetName(u"Macro_001");
  master.records[0].SetLoopCount(1);
  rig.dlg.Open(master, rig.Placement());
  QWidget& w = rig.Widget();
  EXPECT_EQ(w.size(), QSize(416, 438));
  Click(w, {375, 175});  // delays on
  Click(w, {300, 110});  // Start Recording
  ASSERT_TRUE(rig.dlg.Editor().RecordButtonOn());

  QueueKey(w, QEvent::KeyPress, Qt::Key_A, 500000);
  QueueKey(w, QEvent::KeyRelease, Qt::Key_A, 500150);
  QThread::msleep(400);  // the UI thread is busy meanwhile
  ASSERT_TRUE(RunUntil([&] { return rig.dlg.Editor().EventRows().size() == 3; }, 5000,
                       std::chrono::milliseconds(2)));

  Click(w, {300, 110});  // Stop Recording
  Click(w, {300, 410});  // OK
  ASSERT_TRUE(rig.dlg.Close(master, kMacroManagerOk).has_value());
  const EventString& device = master.records[0].deviceEvents;
  EXPECT_EQ(std::vector<uint8_t>(device.begin(), device.begin() + 8),
            (std::vector<uint8_t>{0x01, 0x04, 0xFF, 0x04, 0x00, 0x96, 0x00, 0x00}));
}

// The Chinese label of the delay option leaves its tick box room: no text pixel in the strip just
// left of the box.
TEST(QtMacroManagerTest, TheChineseDelayLabelLeavesItsTickBoxRoom) {
  MacroManagerRig rig;
  MacroLibrary master{};
  master.records[0].SetName(u"Macro_001");
  master.records[0].SetLoopCount(1);
  CMacroRecordDlg::Placement placement{nullptr, (rig.folder.path() / "png/chinese/").string(),
                                       Language::Chinese};
  rig.dlg.Open(master, placement);
  QWidget& w = rig.Widget();
  QApplication::processEvents();
  const QImage shot = w.grab().toImage();
  int textPixels = 0;
  for (int y = 168; y <= 182; ++y) {
    for (int x = 362; x <= 367; ++x) {
      if (qGray(shot.pixel(x, y)) > 150) ++textPixels;
    }
  }
  EXPECT_EQ(textPixels, 0);
  (void)rig.dlg.Close(master, kMacroManagerCancel);
}

}  // namespace
}  // namespace tarsel::testing
