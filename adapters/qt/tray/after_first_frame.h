// Work that should wait until the program's first window is on the screen, so that it does not
// delay that window: it runs once, shortly after the first paint of any widget (right behind the
// paint it competed with the display server putting the frame on the screen), or after a short
// wait when no window paints (a program that starts hidden in the tray).
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace tarsel {

class AfterFirstFrame final : public QObject {
 public:
  static constexpr int kLongestWaitMs = 250;
  // From the first paint to the work.
  static constexpr int kAfterPaintMs = 100;

  explicit AfterFirstFrame(std::function<void()> work);
  ~AfterFirstFrame() override;
  AfterFirstFrame(const AfterFirstFrame&) = delete;
  AfterFirstFrame& operator=(const AfterFirstFrame&) = delete;

  // Runs the work now if it has not run yet (something needs its result at once).
  void RunNow();
  bool Done() const { return !work_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StopWatching();

  std::function<void()> work_;
  QTimer fallback_;
  bool watching_ = false;
};

}  // namespace tarsel
