/*
 * Fills the SDK service's hooks from the running Qt program. Posted and delayed tasks run on the
 * application object's event loop, balloons go to the tray, and log lines go to stderr. The
 * settings and runtime paths come from the caller.
 */
#include "qt/program/qt_sdk_hooks.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <cstdio>

#include "rgbsdk/sdk_server_status.h"

namespace tarsel {

SdkServiceHooks QtSdkServiceHooks(Tray& tray, const std::filesystem::path& settingsFile,
                                  const std::filesystem::path& runtimeFolder, bool chinese) {
  SdkServiceHooks hooks;
  // A queued call is the one way from another thread onto the event loop.
  hooks.post = [](std::function<void()> task) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
  };
  hooks.schedule = [](std::chrono::milliseconds delay, std::function<void()> task) {
    QTimer::singleShot(delay, QCoreApplication::instance(), std::move(task));
  };
  hooks.balloon = [&tray](const std::u16string& title, const std::u16string& text) {
    tray.ShowBalloon(title, text);
  };
  hooks.chinese = chinese;
  hooks.settingsFile = settingsFile;
  // With an empty runtime folder, statusFile keeps its default value and no status path is set.
  if (!runtimeFolder.empty()) hooks.statusFile = rgbsdk::SdkServerStatusFile(runtimeFolder);
  hooks.log = [](const std::string& line) { std::fprintf(stderr, "tarsel: %s\n", line.c_str()); };
  return hooks;
}

}  // namespace tarsel
