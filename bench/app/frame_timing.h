// Timing a window to its first frame on the screen of a private X server: polling the screen for
// the frame, launching a program until its frame shows, medians, and a main that starts the
// server before the toolkit connects to a display.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QString>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "private_x_server.h"
#include "screen_picture.h"

namespace tarsel::bench {

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Whether frame shows at `at`, read point by point from the screen. A whole screen's grab on every
// poll (4 MB through the X server) kept the server and a core busy, and the program being timed
// waited behind it: the bare window started in 60 to 90 ms under it, against 30 ms unobserved.
inline bool Shows(QPoint at, const QImage& frame, const std::vector<QPoint>& samples) {
  QScreen* screen = QGuiApplication::primaryScreen();
  return std::all_of(samples.begin(), samples.end(), [&](QPoint s) {
    const QPoint p = at + s;
    const QImage pixel = screen->grabWindow(0, p.x(), p.y(), 1, 1).toImage();
    return !pixel.isNull() && (pixel.pixel(0, 0) & 0xFFFFFFu) == (frame.pixel(s) & 0xFFFFFFu);
  });
}

// Polls (running the event loop) until frame shows at its place, or with gone until it no longer
// does. A place not known yet is searched for on the whole screen and kept in at; a benchmark
// learns its windows' places in an unmeasured run, so that timed polls read only the sample
// points. Milliseconds since timer started; -1 after 20 s.
inline double WaitForFrame(const QImage& frame, const std::vector<QPoint>& samples,
                           std::optional<QPoint>& at, const QElapsedTimer& timer,
                           bool gone = false) {
  while (timer.elapsed() < 20000) {
    QApplication::processEvents();
    if (!at) at = testing::FindPicture(testing::GrabScreen(), frame, samples);
    if (at && Shows(*at, frame, samples) != gone) {
      return static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    // Leaves the cores to the program and the X server between polls.
    QThread::usleep(500);
  }
  return -1;
}

// Waits until frame has left the screen, so the next measurement starts from a clear screen.
inline void WaitForFrameToGo(const QImage& frame, const std::vector<QPoint>& samples,
                             std::optional<QPoint>& at) {
  QElapsedTimer clear;
  clear.start();
  WaitForFrame(frame, samples, at, clear, true);
}

// A figure of /proc/PID/status in KiB, field with its colon ("VmHWM:"); -1 when unreadable.
inline long StatusKiB(qint64 pid, const QByteArray& field) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ').front().toLong();
  }
  return -1;
}

inline long PeakKiB(qint64 pid) {
  return StatusKiB(pid, "VmHWM:");
}

struct Launch {
  double ms = -1;
  long peakKiB = -1;
  long residentKiB = -1;  // VmRSS at the first frame
  long privateKiB = -1;   // what only this process holds then: RssAnon + RssShmem
  long settledPssKiB = -1;  // its proportional share settleMs after the first frame
};

// The part of the resident set that only this process holds (its heap, stacks and private
// copies), without the pages of files it shares with the page cache.
inline long PrivateKiB(qint64 pid) {
  const long anonymous = StatusKiB(pid, "RssAnon:");
  const long shared = StatusKiB(pid, "RssShmem:");
  return anonymous < 0 || shared < 0 ? -1 : anonymous + shared;
}

// The proportional set size: the pages only this process holds, and each shared page divided by
// the number of processes that map it. What the process costs the machine.
inline long PssKiB(qint64 pid) {
  QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
  if (!rollup.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : rollup.readAll().split('\n')) {
    if (line.startsWith("Pss:")) return line.mid(4).trimmed().split(' ').front().toLong();
  }
  return -1;
}

// Starts program and times it from the process start until its frame is on the screen; notes its
// peak memory then, lets it run settleMs longer (and notes its PSS then), stops it and waits for
// the screen to clear.
inline Launch TimeLaunch(const QString& program, const QProcessEnvironment& env,
                         const QImage& frame, const std::vector<QPoint>& samples,
                         std::optional<QPoint>& at, int settleMs = 0) {
  QProcess process;
  process.setProcessEnvironment(env);
  QElapsedTimer timer;
  timer.start();
  process.start(program, {});
  Launch result;
  if (!process.waitForStarted(5000)) return result;
  result.ms = WaitForFrame(frame, samples, at, timer);
  if (result.ms > 0) {
    result.peakKiB = PeakKiB(process.processId());
    result.residentKiB = StatusKiB(process.processId(), "VmRSS:");
    result.privateKiB = PrivateKiB(process.processId());
    if (settleMs > 0) {
      QThread::msleep(static_cast<unsigned long>(settleMs));
      result.settledPssKiB = PssKiB(process.processId());
    }
  }
  process.kill();
  process.waitForFinished(3000);
  WaitForFrameToGo(frame, samples, at);
  return result;
}

// main() of a benchmark on a private X server: the optional first argument is the number of
// measured runs (15 unless given); run's result is the exit status.
template <typename Run>
int RunOnPrivateXServer(int argc, char** argv, Run run) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const testing::PrivateXServer server;
  if (!server.Running()) return 1;
  int result = 1;
  {
    QApplication app(argc, argv);
    result = run(runs);
  }
  return result;
}

}  // namespace tarsel::bench
