// The real program and the simulator as processes on the private X server the test runs on, and
// looking for a picture on that server's screen.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QThread>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "skin_folder_fixture.h"

namespace tarsel::testing {

inline QImage GrabScreen() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
      QImage::Format_RGB32);
}

// Where picture lies on the screen: the top-left offset at which the sample points of the picture
// (points nothing is drawn over) all match.
inline std::optional<QPoint> FindPicture(const QImage& screen, const QImage& picture,
                                         const std::vector<QPoint>& samples) {
  for (int y = 0; y + picture.height() <= screen.height(); ++y) {
    for (int x = 0; x + picture.width() <= screen.width(); ++x) {
      bool all = true;
      for (QPoint s : samples) {
        if (screen.pixel(x + s.x(), y + s.y()) != picture.pixel(s)) {
          all = false;
          break;
        }
      }
      if (all) return QPoint(x, y);
    }
  }
  return std::nullopt;
}

// Polls the screen until picture shows (or, with gone, until it no longer does).
inline std::optional<QPoint> WaitForPicture(const QImage& picture,
                                            const std::vector<QPoint>& samples, bool gone = false,
                                            int ms = 15000) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    const std::optional<QPoint> at = FindPicture(GrabScreen(), picture, samples);
    if (at.has_value() != gone) return gone ? std::optional<QPoint>(QPoint()) : at;
    QThread::msleep(150);
  }
  return std::nullopt;
}

// tarsel copied into a temporary program folder and started there against tarsel-kbdsim, both
// with a private XDG_RUNTIME_DIR and HOME; both are stopped when this goes away.
class ProgramOnXServer {
 public:
  ProgramOnXServer() {
    namespace fs = std::filesystem;
    runtime = folder.path() / "runtime";
    home = folder.path() / "home";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    fs::create_directory(home);
    fs::copy_file(fs::path(TARSEL_PROGRAM_DIR) / "tarsel", folder.path() / "tarsel");
    env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    env.insert("HOME", QString::fromStdString(home.string()));
    env.remove("XDG_CONFIG_HOME");
  }
  ~ProgramOnXServer() {
    program.kill();
    program.waitForFinished(3000);
    simulator.terminate();
    simulator.waitForFinished(3000);
  }
  ProgramOnXServer(const ProgramOnXServer&) = delete;
  ProgramOnXServer& operator=(const ProgramOnXServer&) = delete;

  // Starts the simulator, waits until it serves, then starts the program. Use with
  // ASSERT_NO_FATAL_FAILURE.
  void Start() {
    simulator.setProcessEnvironment(env);
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator.start(QString::fromStdString(std::string(TARSEL_PROGRAM_DIR) + "tarsel-kbdsim"),
                    {"--dir", SimulatorFolder()});
    ASSERT_TRUE(simulator.waitForStarted(5000));
    ASSERT_TRUE(simulator.waitForReadyRead(5000)) << "the simulator did not say it serves";

    program.setProcessEnvironment(env);
    program.start(QString::fromStdString((folder.path() / "tarsel").string()), {});
    ASSERT_TRUE(program.waitForStarted(5000));
  }
  // Where the simulator serves, for its own commands.
  QString SimulatorFolder() const { return QString::fromStdString((runtime / "tarsel").string()); }
  QImage Skin(const std::string& picture) const {
    return QImage(QString::fromStdString((folder.path() / "png/english" / picture).string()))
        .convertToFormat(QImage::Format_RGB32);
  }

  ProgramFolderWithSkins folder;
  std::filesystem::path runtime, home;
  QProcessEnvironment env;
  QProcess simulator, program;
};

}  // namespace tarsel::testing
