// Waiting with a bound: on the Qt event loop, for tests and benchmarks that drive real widgets, or
// by looking again now and then, for what happens in other processes.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>

namespace tarsel::testing {

// Processes events until done() holds or ms have passed, and says whether done() holds. A rest
// between rounds leaves the machine to other processes meanwhile (the simulator's, the
// program's); without one the loop turns as fast as it can, as a benchmark's timing wants.
template <typename Done>
bool RunUntil(Done done, int ms = 10000, std::chrono::milliseconds rest = {}) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (rest.count() > 0) QThread::msleep(static_cast<unsigned long>(rest.count()));
  }
  return done();
}

// Looks at done() every so often, without running the event loop, until it holds or ms have
// passed: for what other processes do (their windows, their logs).
template <typename Done>
bool Poll(Done done, int ms, std::chrono::milliseconds every = std::chrono::milliseconds(100)) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QThread::msleep(static_cast<unsigned long>(every.count()));
  }
  return true;
}

}  // namespace tarsel::testing
