// Start-up to the first painted frame, the program beside a bare Qt window, measured in one run
// on a private X server; and the program's peak memory with its window shown.
//
// Each launch is timed from the process start until its frame is on the screen (polled through
// screen grabs, which costs both the same).
#include <unistd.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frame_timing.h"

namespace {

using tarsel::bench::Launch;
using tarsel::bench::Median;
using tarsel::bench::TimeLaunch;

int Run(int runs) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "tarsel-bench-XXXXXX").string();
  const fs::path folder = fs::path(mkdtemp(pattern.data()));
  fs::create_directory_symlink(fs::path(TARSEL_PROGRAM_DIR) / "png", folder / "png");
  fs::copy_file(fs::path(TARSEL_PROGRAM_DIR) / "tarsel", folder / "tarsel");
  const fs::path runtime = folder / "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));

  QProcess simulator;
  simulator.setProcessEnvironment(env);
  simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  simulator.start(QStringLiteral(TARSEL_PROGRAM_DIR "tarsel-kbdsim"),
                  {"--dir", QString::fromStdString((runtime / "tarsel").string())});
  simulator.waitForStarted(5000);
  simulator.waitForReadyRead(5000);  // it says when it serves

  const QImage main = QImage(QString::fromStdString((folder / "png/english/main.png").string()))
                          .convertToFormat(QImage::Format_RGB32);
  const QImage keyboard =
      QImage(QString::fromStdString((folder / "png/english/kb_BK.png").string()))
          .convertToFormat(QImage::Format_RGB32);
  // The program's frame: main.png where nothing covers it, and the keyboard picture drawn on it.
  QImage programFrame = main.copy();
  for (int y = 0; y < keyboard.height(); ++y) {
    for (int x = 0; x < keyboard.width(); ++x) {
      programFrame.setPixel(307 + x, 211 + y, keyboard.pixel(x, y));
    }
  }
  const std::vector<QPoint> programSamples = {{0, 0},    {600, 0},   {500, 150}, {600, 20},
                                              {10, 640}, {999, 644}, {312, 216}, {700, 400}};
  QImage bareFrame(1000, 645, QImage::Format_RGB32);
  bareFrame.fill(QColor(18, 20, 26));
  const std::vector<QPoint> bareSamples = {{0, 0}, {999, 0}, {500, 300}, {0, 644}, {999, 644}};

  std::optional<QPoint> programAt, bareAt;
  const QString program = QString::fromStdString((folder / "tarsel").string());
  const QString bare = QStringLiteral(TARSEL_BENCH_DIR "tarsel_bare_window");
  // One unmeasured launch each: finds the windows' places and warms the file cache.
  TimeLaunch(program, env, programFrame, programSamples, programAt);
  TimeLaunch(bare, env, bareFrame, bareSamples, bareAt);

  std::vector<double> programMs, bareMs;
  long peak = 0;
  for (int i = 0; i < runs; ++i) {
    const Launch p = TimeLaunch(program, env, programFrame, programSamples, programAt);
    const Launch b = TimeLaunch(bare, env, bareFrame, bareSamples, bareAt);
    if (p.ms > 0) programMs.push_back(p.ms);
    if (b.ms > 0) bareMs.push_back(b.ms);
    peak = std::max(peak, p.peakKiB);
  }
  simulator.terminate();
  simulator.waitForFinished(3000);
  std::error_code ignored;
  fs::remove_all(folder, ignored);

  const double p = Median(programMs), b = Median(bareMs);
  std::printf(
      "start-up to first frame, median of %d: tarsel %.1f ms, bare Qt window %.1f ms, "
      "ratio %.2f (goal <= 2)\n",
      runs, p, b, b > 0 ? p / b : 0.0);
  std::printf("peak memory of tarsel with its window shown: %.1f MiB (goal <= 60)\n",
              static_cast<double>(peak) / 1024.0);
  return programMs.empty() || bareMs.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tarsel::bench::RunOnPrivateXServer(argc, argv, Run);
}
