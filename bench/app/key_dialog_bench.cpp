// Opening the key-assignment dialog until its first frame is on the screen, beside the start-up
// of a bare Qt window (process start to its frame on the screen), measured in one run on a private
// X server with the same screen polling for both.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "config/key_table.h"
#include "frame_timing.h"
#include "keyassign_dialog/key_map_dialog.h"
#include "macro/macro_library.h"
#include "qt/dialogs/qt_dialogs.h"
#include "qt/keys/qt_key_source.h"
#include "qt/window/qt_window_host.h"

namespace {

using namespace tarsel;

using bench::Median;
using bench::WaitForFrame;
using bench::WaitForFrameToGo;

// A bare Qt window from its process start to its frame on the screen.
double TimeBareWindow(const QImage& frame, const std::vector<QPoint>& samples,
                      std::optional<QPoint>& at) {
  return bench::TimeLaunch(QStringLiteral(TARSEL_BENCH_DIR "tarsel_bare_window"),
                           QProcessEnvironment::systemEnvironment(), frame, samples, at)
      .ms;
}

double TimeDialog(CKeyMap& dialog, const MacroLibrary& library, const QImage& frame,
                  const std::vector<QPoint>& samples, std::optional<QPoint>& at) {
  namespace fs = std::filesystem;
  const uint8_t keyCode = KeyTable[0].defaultKeyCode;
  QElapsedTimer timer;
  timer.start();
  dialog.Open(nullptr, Language::English, fs::path(TARSEL_PROGRAM_DIR), {0, keyCode, 0}, library);
  const double ms = WaitForFrame(frame, samples, at, timer);
  (void)dialog.Close(kKeyMapResultCancel);
  WaitForFrameToGo(frame, samples, at);
  return ms;
}

int Run(int runs) {
  namespace fs = std::filesystem;
  auto library = std::make_unique<MacroLibrary>();
  QtWindowFactory windows;
  QtDialogs dialogs;
  QtKeySource keys;
  CKeyMap dialog(KeyMapServices{windows, dialogs, keys, fs::temp_directory_path().string()});

  const QImage background =
      QImage(QStringLiteral(TARSEL_PROGRAM_DIR "png/english/Custom/Custom_BK.png"))
          .convertToFormat(QImage::Format_RGB32);
  if (background.isNull()) return 1;
  // Points of the dialog's background that its first page leaves as they are.
  const std::vector<QPoint> dialogSamples = {{5, 200}, {315, 200}, {150, 235},
                                             {5, 272}, {320, 272}, {325, 20}};
  QImage bareFrame(1000, 645, QImage::Format_RGB32);
  bareFrame.fill(QColor(18, 20, 26));
  const std::vector<QPoint> bareSamples = {{0, 0}, {999, 0}, {500, 300}, {0, 644}, {999, 644}};

  std::optional<QPoint> dialogAt, bareAt;
  // One unmeasured run each: finds the windows' places and warms the caches.
  TimeDialog(dialog, *library, background, dialogSamples, dialogAt);
  TimeBareWindow(bareFrame, bareSamples, bareAt);

  std::vector<double> dialogMs, bareMs;
  for (int i = 0; i < runs; ++i) {
    const double d = TimeDialog(dialog, *library, background, dialogSamples, dialogAt);
    const double b = TimeBareWindow(bareFrame, bareSamples, bareAt);
    if (d > 0) dialogMs.push_back(d);
    if (b > 0) bareMs.push_back(b);
  }
  const double d = Median(dialogMs), b = Median(bareMs);
  const double ratio = b > 0 ? d / b : 0.0;
  std::printf(
      "key-assignment dialog to its first frame, median of %d: %.1f ms; bare Qt window start-up "
      "%.1f ms; ratio %.2f (goal <= 0.3)\n",
      runs, d, b, ratio);
  return dialogMs.empty() || bareMs.empty() || ratio > 0.3 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tarsel::bench::RunOnPrivateXServer(argc, argv, Run);
}
