// Work held back until the first window is on the screen: it runs after that window's first
// paint, not before; without any window it runs after a short wait; and only ever once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>

#include "qt/tray/after_first_frame.h"

namespace tarsel::testing {
namespace {

class PaintCounter final : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    QPainter(this).fillRect(rect(), Qt::black);
  }
};

void PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

TEST(AfterFirstFrame, RunsOnceTheFirstWindowHasPainted) {
  PaintCounter window;
  int paintsWhenRun = -1;
  int runs = 0;
  AfterFirstFrame after([&] {
    paintsWhenRun = window.paints;
    ++runs;
  });
  window.resize(50, 40);
  window.show();
  PumpUntil([&] { return runs > 0; }, 2000);
  EXPECT_EQ(runs, 1);
  EXPECT_GE(paintsWhenRun, 1) << "not before the window was drawn";
  EXPECT_TRUE(after.Done());
  after.RunNow();
  window.update();
  PumpUntil([] { return false; }, AfterFirstFrame::kLongestWaitMs + 100);
  EXPECT_EQ(runs, 1) << "once only";
}

TEST(AfterFirstFrame, WithoutAWindowRunsAfterAShortWaitOrWhenAskedFor) {
  int runs = 0;
  {
    AfterFirstFrame after([&] { ++runs; });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "a window may still be about to paint";
    PumpUntil([&] { return runs > 0; }, 3000);
    EXPECT_EQ(runs, 1);
  }
  {
    AfterFirstFrame after([&] { ++runs; });
    after.RunNow();
    EXPECT_EQ(runs, 2) << "at once when something needs it";
    PumpUntil([] { return false; }, AfterFirstFrame::kLongestWaitMs + 100);
    EXPECT_EQ(runs, 2);
  }
  {
    // Gone before its time: the work never runs.
    AfterFirstFrame after([&] { ++runs; });
  }
  PumpUntil([] { return false; }, AfterFirstFrame::kLongestWaitMs + 100);
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace tarsel::testing
