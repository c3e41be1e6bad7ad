// The macro manager on the Qt adapter (offscreen):
//
// 1. Recording timing: key events with known window-system times are queued to the real window
//    while the UI thread is busy, and recorded through the real key source. Each recorded delay is
//    compared with the time between the events' own stamps. Goal: error at most 1 ms for 99 % of
//    events.
// 2. Opening the manager on a full library (32 macros with full event strings) to its first
//    frame, as a ratio to a bare Qt window's start-up (this program started again with --bare: a
//    new process that shows one frameless window of the manager's size and paints it once).
//    Goal: at most 0.3.
//
// Prints the figures and whether the goals hold; exits non-zero when one is missed.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "qt/window/qt_window_host.h"
#include "support/event_loop.h"
#include "support/macro_manager_rig.h"

namespace tarsel {
namespace {

constexpr double kGoalShareWithin1Ms = 0.99;
constexpr double kGoalOpenRatio = 0.3;
constexpr int kRecordings = 20;
constexpr int kPairsPerRecording = 18;  // fits one macro even when every delay is long

using testing::MacroManagerRig;
using testing::RunUntil;

// Returns the share of events whose recorded delay is within 1 ms of their stamps' difference.
double RecordingTiming() {
  MacroManagerRig rig;
  MacroLibrary master{};
  rig.dlg.Open(master, rig.Placement());
  std::mt19937 random(7);
  std::uniform_int_distribution<int> gap(0, 400);
  quint64 stamp = 1'000'000;
  long total = 0;
  long within = 0;
  for (int recording = 0; recording < kRecordings; ++recording) {
    rig.Click(40, 380);   // New
    rig.Click(375, 175);  // delays on (a new macro starts without)
    rig.Click(300, 110);  // Start Recording
    std::vector<quint64> stamps;
    for (int pair = 0; pair < kPairsPerRecording; ++pair) {
      const int key = Qt::Key_A + pair % 26;
      for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        stamp += quint64(gap(random));
        auto* event = new QKeyEvent(type, key, Qt::NoModifier);
        event->setTimestamp(stamp);
        QCoreApplication::postEvent(&rig.Widget(), event);
        stamps.push_back(stamp);
      }
      // The UI thread is busy while keys keep arriving.
      if (pair % 6 == 0) QThread::msleep(30);
    }
    const std::size_t expectedRows = stamps.size();
    RunUntil([&] {
      std::size_t keyRows = 0;
      for (const EventRow& row : rig.dlg.Editor().EventRows()) keyRows += row.isDelay ? 0 : 1;
      return keyRows == expectedRows;
    });
    if (rig.dlg.Editor().RecordButtonOn()) rig.Click(300, 110);  // Stop Recording
    const std::vector<MacroEvent> events = DecodeEvents(rig.dlg.Editor().Strings().display);
    for (std::size_t i = 1; i < stamps.size(); ++i) {
      ++total;
      if (i >= events.size()) continue;
      const long expected = std::min<long>(long(stamps[i] - stamps[i - 1]), kMaxDelay);
      if (std::labs(long(events[i].delay) - expected) <= 1) ++within;
    }
  }
  rig.dlg.Close(master, kMacroManagerCancel);
  return total ? double(within) / double(total) : 0.0;
}

MacroLibrary FullLibrary() {
  MacroLibrary library{};
  for (std::size_t r = 0; r < kMaxNamedMacros; ++r) {
    MacroRecord& record = library.records[r];
    const std::string name = "Macro_" + std::to_string(r + 1);
    record.SetName(std::u16string(name.begin(), name.end()));
    record.SetLoopCount(3);
    record.flags = 1;
    for (std::size_t at = 0; at + 2 <= kEventStringSize; at += 2) {
      record.displayEvents[at] = uint8_t(at == 0 ? 0x01 : 0x10 | ((at / 2) % 2 ? 0x80 : 0));
      record.displayEvents[at + 1] = uint8_t(0x41 + (at / 4) % 26);
      record.deviceEvents[at] = record.displayEvents[at];
      record.deviceEvents[at + 1] = uint8_t(0x04 + (at / 4) % 26);
    }
  }
  return library;
}

// Median milliseconds from Open to the first frame the window shows.
double OpenToFirstFrameMs() {
  MacroManagerRig rig;
  const MacroLibrary library = FullLibrary();
  std::vector<double> times;
  for (int i = 0; i < 9; ++i) {
    QElapsedTimer timer;
    timer.start();
    rig.dlg.Open(library, rig.Placement());
    auto* host = static_cast<QtWindowHost*>(rig.dlg.Host());
    RunUntil([&] { return host->PaintPasses() > 0; });
    times.push_back(double(timer.nsecsElapsed()) / 1e6);
    MacroLibrary ignored{};
    rig.dlg.Close(ignored, kMacroManagerCancel);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Median milliseconds of this program started with --bare until it exits after its first frame.
double BareStartUpMs(const char* self) {
  std::vector<double> times;
  for (int i = 0; i < 9; ++i) {
    QElapsedTimer timer;
    timer.start();
    QProcess::execute(QString::fromLocal8Bit(self), {QStringLiteral("--bare")});
    times.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

class BareWindow final : public QWidget {
 public:
  BareWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setFixedSize(416, 438);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  bool painted = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(18, 20, 26));
    painted = true;
  }
};

}  // namespace
}  // namespace tarsel

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) {
    tarsel::BareWindow window;
    window.show();
    tarsel::RunUntil([&] { return window.painted; });
    return 0;
  }
  const double share = tarsel::RecordingTiming();
  const double open = tarsel::OpenToFirstFrameMs();
  const double bare = tarsel::BareStartUpMs(argv[0]);
  const double ratio = open / bare;
  const bool timingOk = share >= tarsel::kGoalShareWithin1Ms;
  const bool openOk = ratio <= tarsel::kGoalOpenRatio;
  std::printf("recorded delays within 1 ms of the events' stamps: %.2f %% (goal >= 99 %%) %s\n",
              share * 100.0, timingOk ? "ok" : "MISSED");
  std::printf(
      "open with a full library to first frame: %.2f ms; bare window start-up: %.2f ms; "
      "ratio %.3f (goal <= %.1f) %s\n",
      open, bare, ratio, tarsel::kGoalOpenRatio, openOk ? "ok" : "MISSED");
  return timingOk && openOk ? 0 : 1;
}
