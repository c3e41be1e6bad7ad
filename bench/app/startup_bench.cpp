// Start-up to the first painted frame, the program beside a bare Qt window, measured in one run
// on a private X server with a system tray, every start from an empty cache folder; the
// program's proportional memory (PSS) once its window is up; and its life in the tray: private
// memory, wake-ups and CPU once hidden there (also after every skinned dialog was opened and
// closed once), and its first frame when shown again. Every figure is stated against its goal;
// the exit status is non-zero when one is missed.
//
// Each launch is timed from the process start until its frame is on the screen (polled through
// screen grabs, which costs both the same). The program is driven as a user drives it: clicks on
// its buttons and on its tray icon, and the window manager's close request for the dialogs.
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/key_rects.h"
#include "config/key_table.h"
#include "frame_timing.h"
#include "x_desktop.h"

namespace {

namespace fs = std::filesystem;
using tarsel::bench::Launch;
using tarsel::bench::Median;
using tarsel::bench::PssKiB;
using tarsel::bench::StatusKiB;
using tarsel::bench::TimeLaunch;
using tarsel::bench::WaitForFrame;
using tarsel::bench::WaitForFrameToGo;
using tarsel::bench::XDesktop;

// The goals, each against the bare window of the same run.
constexpr double kStartUpGoal = 1.3;
constexpr double kPssGoal = 1.3;
constexpr double kPrivateGoal = 1.0;
constexpr double kShownAgainGoalMs = 50;
constexpr double kDialogGoal = 0.3;
// In the tray, over kIdleMs.
constexpr double kWakeUpsGoalPerSecond = 1.0;
constexpr double kIdleCpuGoalPercent = 0.02;
// Hidden this long before the memory is read, then watched this long for wake-ups and CPU.
constexpr int kRestMs = 5000;
constexpr int kIdleMs = 60000;
// From the first frame to the PSS reading: the work that waits for the first frame (the tray
// icon, following the focused application) and the passes after the first have run by then.
constexpr int kSettleMs = 1500;
// Each dialog's opening is timed once in each of this many launches (its first opening there), and
// the median is taken: a single opening of a few milliseconds read anywhere from 5 to 12 ms.
constexpr int kDialogLaunches = 5;

double MiB(long kib) {
  return static_cast<double>(kib) / 1024.0;
}

// CPU time of every thread of pid so far, in nanoseconds.
long long CpuNs(qint64 pid) {
  long long total = 0;
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile f(tasks.filePath(task + QStringLiteral("/schedstat")));
    if (f.open(QIODevice::ReadOnly)) total += f.readAll().split(' ').front().toLongLong();
  }
  return total;
}

// Wake-ups of every thread of pid so far: the times one went to sleep of its own accord (waiting
// for something) and was woken again.
long long WakeUps(qint64 pid) {
  long long total = 0;
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile f(tasks.filePath(task + QStringLiteral("/status")));
    if (!f.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : f.readAll().split('\n')) {
      if (line.startsWith("voluntary_ctxt_switches:")) {
        total += line.mid(24).trimmed().toLongLong();
      }
    }
  }
  return total;
}

// Keeps the event loop and the tray running for ms.
void Rest(XDesktop& desktop, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QApplication::processEvents();
    desktop.Pump();
    QThread::msleep(20);
  }
}

// A picture a window shows, and points of it that nothing is drawn over.
struct Shown {
  QImage frame;
  std::vector<QPoint> samples;
  std::optional<QPoint> at;
};

QImage Skin(const fs::path& folder, const char* name) {
  return QImage(QString::fromStdString((folder / "png/english" / name).string()))
      .convertToFormat(QImage::Format_RGB32);
}

// The window's frame cut from the screen, saved when TARSEL_STARTUP_SHOTS names a folder: for
// comparing what a change shows, pixel for pixel.
void SaveShot(const Shown& shown, const char* name) {
  const QString folder = qEnvironmentVariable("TARSEL_STARTUP_SHOTS");
  if (folder.isEmpty() || !shown.at) return;
  QThread::msleep(300);  // what follows the first frame (the initial read's results) settles
  QApplication::processEvents();
  tarsel::testing::GrabScreen()
      .copy(QRect(*shown.at, shown.frame.size()))
      .save(folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

struct Resting {
  long residentKiB = -1;
  long privateKiB = -1;
  double wakeUpsPerSecond = -1;
  double cpuPercent = -1;
  double shownAgainMs = -1;
};

// Hides the window with its own minimise button, lets it rest in the tray, reads its memory,
// watches its wake-ups and CPU for a minute, and shows it again with a click on the tray icon,
// timed to its first frame.
Resting RestInTray(XDesktop& desktop, qint64 pid, Shown& main) {
  Resting result;
  desktop.Pump();
  const std::optional<QPoint> icon = desktop.IconCentre();
  if (!icon || !main.at) return result;
  desktop.Click(*main.at + QPoint(965, 12));
  WaitForFrameToGo(main.frame, main.samples, main.at);
  Rest(desktop, kRestMs);
  result.residentKiB = StatusKiB(pid, "VmRSS:");
  result.privateKiB = tarsel::bench::PrivateKiB(pid);
  const long long cpuBefore = CpuNs(pid);
  const long long wakeUpsBefore = WakeUps(pid);
  Rest(desktop, kIdleMs);
  result.cpuPercent = static_cast<double>(CpuNs(pid) - cpuBefore) / 1e6 / kIdleMs * 100.0;
  result.wakeUpsPerSecond =
      static_cast<double>(WakeUps(pid) - wakeUpsBefore) / (kIdleMs / 1000.0);
  QElapsedTimer timer;
  timer.start();
  desktop.Click(*icon);
  result.shownAgainMs = WaitForFrame(main.frame, main.samples, main.at, timer);
  SaveShot(main, "main-window-shown-again");
  return result;
}

struct Dialog {
  const char* name;
  QPoint button;  // in the main window
  Shown shown;
  std::vector<double> openMs;  // one per launch that opened it
};

// Opens the dialog with its button, times it from the click to its first frame and closes it.
void OpenAndClose(XDesktop& desktop, const Shown& main, Dialog& dialog) {
  // The pointer rests on the button first, as a user's does: its highlight is drawn before the
  // click, not timed with the dialog.
  desktop.MovePointer(*main.at + dialog.button);
  Rest(desktop, 300);
  QElapsedTimer timer;
  timer.start();
  desktop.Click(*main.at + dialog.button);
  const double openMs =
      WaitForFrame(dialog.shown.frame, dialog.shown.samples, dialog.shown.at, timer);
  if (openMs < 0) return;
  SaveShot(dialog.shown, dialog.name);
  if (!desktop.CloseWindowAt(QRect(*dialog.shown.at, dialog.shown.frame.size()))) {
    return;
  }
  dialog.openMs.push_back(openMs);
  WaitForFrameToGo(dialog.shown.frame, dialog.shown.samples, dialog.shown.at);
  Rest(desktop, 300);
}

// Starts the program and, kSettleMs after its window shows (the initial read of the keyboard
// behind it has run by then), lets act drive it; then stops it.
void RunShown(const QString& program, const QProcessEnvironment& env, XDesktop& desktop,
              Shown& main, const std::function<void(qint64)>& act) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(program, {});
  QElapsedTimer timer;
  timer.start();
  if (process.waitForStarted(5000) && WaitForFrame(main.frame, main.samples, main.at, timer) > 0) {
    Rest(desktop, kSettleMs);
    act(process.processId());
  }
  process.kill();
  process.waitForFinished(3000);
}

bool Check(bool met, bool& allMet) {
  allMet = allMet && met;
  return met;
}

const char* Verdict(bool met) {
  return met ? "met" : "MISSED";
}

// The names in the cache folder, sorted; the folder is emptied.
std::vector<std::string> TakeCacheFolder(const fs::path& cache) {
  std::vector<std::string> written;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(cache, ignored)) {
    written.push_back(entry.path().filename().string());
    fs::remove_all(entry.path(), ignored);
  }
  std::sort(written.begin(), written.end());
  return written;
}

int Run(int runs) {
  std::string pattern = (fs::temp_directory_path() / "tarsel-bench-XXXXXX").string();
  const fs::path folder = fs::path(mkdtemp(pattern.data()));
  fs::create_directory_symlink(fs::path(TARSEL_PROGRAM_DIR) / "png", folder / "png");
  fs::copy_file(fs::path(TARSEL_PROGRAM_DIR) / "tarsel", folder / "tarsel");
  const fs::path runtime = folder / "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  // Every start finds an empty cache folder, as a new user's first start does; what a start
  // leaves there is noted and removed before the next.
  const fs::path cache = folder / "cache";
  fs::create_directory(cache);
  std::vector<std::string> cacheWritten;
  const auto emptyCache = [&] {
    for (std::string& name : TakeCacheFolder(cache)) {
      if (std::find(cacheWritten.begin(), cacheWritten.end(), name) == cacheWritten.end()) {
        cacheWritten.push_back(std::move(name));
      }
    }
  };
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
  env.insert("XDG_CACHE_HOME", QString::fromStdString(cache.string()));

  XDesktop desktop;
  if (!desktop.Ready()) {
    std::fputs("tarsel_startup_bench: no XTEST or system tray on the private X server\n", stderr);
    return 1;
  }

  QProcess simulator;
  simulator.setProcessEnvironment(env);
  simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  simulator.start(QStringLiteral(TARSEL_PROGRAM_DIR "tarsel-kbdsim"),
                  {"--dir", QString::fromStdString((runtime / "tarsel").string())});
  simulator.waitForStarted(5000);
  simulator.waitForReadyRead(5000);  // it says when it serves

  const QImage keyboard = Skin(folder, "kb_BK.png");
  // The program's frame: main.png where nothing covers it, and the keyboard picture drawn on it.
  Shown main{
      Skin(folder, "main.png"),
      {{0, 0}, {600, 0}, {500, 150}, {600, 20}, {10, 640}, {999, 644}, {312, 216}, {700, 400}},
      std::nullopt};
  for (int y = 0; y < keyboard.height(); ++y) {
    for (int x = 0; x < keyboard.width(); ++x) {
      main.frame.setPixel(307 + x, 211 + y, keyboard.pixel(x, y));
    }
  }
  QImage bareFrame(1000, 645, QImage::Format_RGB32);
  bareFrame.fill(QColor(18, 20, 26));
  const std::vector<QPoint> bareSamples = {{0, 0}, {999, 0}, {500, 300}, {0, 644}, {999, 644}};

  std::optional<QPoint> bareAt;
  const QString program = QString::fromStdString((folder / "tarsel").string());
  const QString bare = QStringLiteral(TARSEL_BENCH_DIR "tarsel_bare_window");
  // One unmeasured launch each: finds the windows' places and warms the file cache.
  TimeLaunch(program, env, main.frame, main.samples, main.at);
  emptyCache();
  TimeLaunch(bare, env, bareFrame, bareSamples, bareAt);
  emptyCache();

  std::vector<double> programMs, bareMs;
  std::vector<double> bareResident, barePrivate;
  for (int i = 0; i < runs; ++i) {
    const Launch p = TimeLaunch(program, env, main.frame, main.samples, main.at);
    emptyCache();
    const Launch b = TimeLaunch(bare, env, bareFrame, bareSamples, bareAt);
    emptyCache();
    desktop.Pump();
    if (p.ms > 0) programMs.push_back(p.ms);
    if (b.ms > 0) bareMs.push_back(b.ms);
    if (b.residentKiB > 0) bareResident.push_back(static_cast<double>(b.residentKiB));
    if (b.privateKiB > 0) barePrivate.push_back(static_cast<double>(b.privateKiB));
  }
  // The bare window's PSS as long after its first frame as the program's is read.
  std::vector<double> barePss;
  for (int i = 0; i < kDialogLaunches; ++i) {
    const Launch b = TimeLaunch(bare, env, bareFrame, bareSamples, bareAt, kSettleMs);
    emptyCache();
    if (b.settledPssKiB > 0) barePss.push_back(static_cast<double>(b.settledPssKiB));
  }

  // One launch that stays: hidden to the tray, shown again, each dialog opened and closed once,
  // hidden and shown again.
  std::size_t qIndex = 0;  // the Q key of the keyboard picture
  while (qIndex + 1 < tarsel::kKeyCount && tarsel::KeyTable[qIndex].defaultKeyCode != 0x51) {
    ++qIndex;
  }
  const tarsel::Rect q = tarsel::kKeyRects[qIndex].rect;
  std::vector<Dialog> dialogs = {
      {"macro-manager",
       {139, 354},
       {Skin(folder, "MacroManagement/MacroManagement.png"), {}, std::nullopt},
       {}},
      {"profile-manager", {54, 619}, {Skin(folder, "Config/Config.png"), {}, std::nullopt}, {}},
      {"key-assignment",
       {tarsel::kKeyPictureOrigin.x + (q.left + q.right) / 2,
        tarsel::kKeyPictureOrigin.y + (q.top + q.bottom) / 2},
       {Skin(folder, "Custom/Custom_BK.png"),
        {{5, 200}, {315, 200}, {150, 235}, {5, 272}, {320, 272}, {325, 20}},
        std::nullopt},
       {}}};
  for (Dialog& d : dialogs) {
    if (d.shown.samples.empty()) {
      d.shown.samples = {{2, 2}, {d.shown.frame.width() - 3, 2}, {2, d.shown.frame.height() - 3}};
    }
  }
  // One unmeasured launch that opens each dialog: finds their places, as the first launches found
  // the main window's.
  RunShown(program, env, desktop, main, [&](qint64) {
    for (Dialog& d : dialogs) OpenAndClose(desktop, main, d);
  });
  WaitForFrameToGo(main.frame, main.samples, main.at);
  emptyCache();
  for (Dialog& d : dialogs) d.openMs.clear();
  // The PSS once the work that follows the first frame (the tray icon, following the focused
  // application, the passes after the first) has run too, before any dialog opens.
  std::vector<double> pss;
  const auto readPss = [&](qint64 pid) {
    if (const long kib = PssKiB(pid); kib > 0) pss.push_back(static_cast<double>(kib));
  };
  for (int i = 1; i < kDialogLaunches; ++i) {
    RunShown(program, env, desktop, main, [&](qint64 pid) {
      readPss(pid);
      for (Dialog& d : dialogs) OpenAndClose(desktop, main, d);
    });
    WaitForFrameToGo(main.frame, main.samples, main.at);
    emptyCache();
  }
  Resting rested, restedAfterDialogs;
  RunShown(program, env, desktop, main, [&](qint64 pid) {
    readPss(pid);
    SaveShot(main, "main-window");
    rested = RestInTray(desktop, pid, main);
    for (Dialog& d : dialogs) OpenAndClose(desktop, main, d);
    restedAfterDialogs = RestInTray(desktop, pid, main);
  });
  emptyCache();

  simulator.terminate();
  simulator.waitForFinished(3000);
  std::error_code ignored;
  fs::remove_all(folder, ignored);

  bool allMet = !programMs.empty() && !bareMs.empty();
  const double p = Median(programMs), b = Median(bareMs);
  const double bareRestingKiB = Median(bareResident);
  const double barePrivateKiB = Median(barePrivate);
  const double startUpRatio = b > 0 ? p / b : 0.0;
  std::printf(
      "start-up to first frame, median of %d: tarsel %.1f ms, bare Qt window %.1f ms, "
      "ratio %.2f (goal <= %.1f): %s\n",
      runs, p, b, startUpRatio, kStartUpGoal,
      Verdict(Check(b > 0 && startUpRatio <= kStartUpGoal, allMet)));
  const double pssKiB = Median(pss), barePssKiB = Median(barePss);
  const double pssRatio = barePssKiB > 0 ? pssKiB / barePssKiB : 0.0;
  std::printf(
      "proportional memory (PSS) of tarsel %.1f s after its first frame, median of %zu launches: "
      "%.1f MiB, bare Qt window %.1f MiB, ratio %.2f (goal <= %.1f): %s\n",
      kSettleMs / 1000.0, pss.size(), pssKiB / 1024.0, barePssKiB / 1024.0, pssRatio, kPssGoal,
      Verdict(Check(pssKiB > 0 && pssRatio <= kPssGoal, allMet)));
  const auto printResting = [&](const char* when, const Resting& r) {
    const double privateRatio = barePrivateKiB > 0 ? r.privateKiB / barePrivateKiB : 0.0;
    std::printf(
        "private memory of tarsel hidden to the tray for %d s%s: %.1f MiB, bare Qt window shown "
        "%.1f MiB, ratio %.2f (goal <= %.1f): %s\n",
        kRestMs / 1000, when, MiB(r.privateKiB), barePrivateKiB / 1024.0, privateRatio,
        kPrivateGoal,
        Verdict(Check(r.privateKiB > 0 && privateRatio > 0 && privateRatio <= kPrivateGoal,
                      allMet)));
    // Beside it, the resident set: it also counts the pages of libraries and fonts that the
    // program shares with every other process and the page cache.
    std::printf(
        "resident memory of tarsel hidden to the tray for %d s%s: %.1f MiB, bare Qt window "
        "shown %.1f MiB, ratio %.2f (not a goal)\n",
        kRestMs / 1000, when, MiB(r.residentKiB), bareRestingKiB / 1024.0,
        bareRestingKiB > 0 ? r.residentKiB / bareRestingKiB : 0.0);
    std::printf(
        "wake-ups of tarsel's threads hidden to the tray%s, over %d s: %.2f a second "
        "(goal <= %.0f): %s\n",
        when, kIdleMs / 1000, r.wakeUpsPerSecond, kWakeUpsGoalPerSecond,
        Verdict(Check(r.wakeUpsPerSecond >= 0 && r.wakeUpsPerSecond <= kWakeUpsGoalPerSecond,
                      allMet)));
    std::printf(
        "idle CPU of tarsel hidden to the tray%s, over %d s: %.3f %% of a core (goal <= %.2f): "
        "%s\n",
        when, kIdleMs / 1000, r.cpuPercent, kIdleCpuGoalPercent,
        Verdict(Check(r.cpuPercent >= 0 && r.cpuPercent <= kIdleCpuGoalPercent, allMet)));
    std::printf("first frame of tarsel shown again from the tray%s: %.1f ms (goal <= %.0f): %s\n",
                when, r.shownAgainMs, kShownAgainGoalMs,
                Verdict(Check(r.shownAgainMs > 0 && r.shownAgainMs <= kShownAgainGoalMs, allMet)));
  };
  printResting("", rested);
  printResting(" after every dialog was opened and closed once", restedAfterDialogs);
  for (const Dialog& d : dialogs) {
    const double openMs = d.openMs.empty() ? -1 : Median(d.openMs);
    const double ratio = b > 0 ? openMs / b : 0.0;
    std::printf(
        "opening the %s to its first frame, median of %zu launches: %.1f ms, ratio to the bare "
        "window's start-up %.2f (goal <= %.1f): %s\n",
        d.name, d.openMs.size(), openMs, ratio, kDialogGoal,
        Verdict(Check(openMs > 0 && ratio <= kDialogGoal, allMet)));
  }
  std::string written;
  for (const std::string& name : cacheWritten) written += (written.empty() ? "" : ", ") + name;
  std::printf("written to the empty cache folder by every start: %s (goal: nothing): %s\n",
              written.empty() ? "nothing" : written.c_str(),
              Verdict(Check(written.empty(), allMet)));
  return allMet ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return tarsel::bench::RunOnPrivateXServer(argc, argv, Run);
}
