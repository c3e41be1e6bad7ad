// The real program and the simulator as processes on the private X server the test runs on.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <string>

#include "screen_picture.h"
#include "support/program_sandbox.h"

namespace tarsel::testing {

// The program and the simulator started in a sandbox.
class ProgramOnXServer : public ProgramSandbox {
 public:
  // Starts the simulator, waits until it serves, then starts the program. Use with
  // ASSERT_NO_FATAL_FAILURE.
  void Start() {
    simulator.setProcessEnvironment(env);
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator.start(QString::fromStdString(std::string(TARSEL_PROGRAM_DIR) + "tarsel-kbdsim"),
                    QStringList{"--dir", SimulatorFolder()} + simulatorOptions);
    ASSERT_TRUE(simulator.waitForStarted(5000));
    ASSERT_TRUE(simulator.waitForReadyRead(5000)) << "the simulator did not say it serves";

    program.setProcessEnvironment(env);
    program.start(QString::fromStdString((folder.path() / "tarsel").string()), {});
    ASSERT_TRUE(program.waitForStarted(5000));
  }
  // Why the program may not have shown: whether it still runs, and what it printed.
  std::string Whereabouts() {
    std::string text = program.state() == QProcess::NotRunning
                           ? "the program ended with code " + std::to_string(program.exitCode())
                           : "the program still runs";
    const QByteArray said = program.readAllStandardError();
    if (!said.isEmpty()) text += "; it printed: " + said.toStdString();
    return text;
  }
  // The first window of a program started under a loaded machine or a sanitizer can take long;
  // only a failure waits the whole bound.
  static constexpr int kFirstWindowMs = 60000;

  // Where the simulator serves, for its own commands.
  QString SimulatorFolder() const { return QString::fromStdString((runtime / "tarsel").string()); }
  QImage Skin(const std::string& picture) const {
    return QImage(QString::fromStdString((folder.path() / "png/english" / picture).string()))
        .convertToFormat(QImage::Format_RGB32);
  }

  QStringList simulatorOptions;  // more options for the simulator (such as --log FILE)
};

}  // namespace tarsel::testing
