// The real program as a separate process, run from a temporary program folder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <functional>

#include "support/event_loop.h"
#include "support/no_session_bus.h"
#include "support/skin_folder_fixture.h"

namespace tarsel::testing {

// The program copied into a temporary program folder, so its data files land there.
class RealProgram {
 public:
  explicit RealProgram(const ProgramFolderWithSkins& folder) {
    exe_ = folder.path() / "tarsel";
    std::filesystem::copy_file(std::filesystem::path(TARSEL_PROGRAM_DIR) / "tarsel", exe_);
  }
  // Offscreen, unless args or adjust choose otherwise.
  void Start(QProcess& process, const std::filesystem::path& runtime, const QStringList& args = {},
             const std::function<void(QProcessEnvironment&)>& adjust = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(kNoSessionBus));
    if (adjust) adjust(env);
    process.setProcessEnvironment(env);
    process.start(QString::fromStdString(exe_.string()), args);
    ASSERT_TRUE(process.waitForStarted(5000));
  }

 private:
  std::filesystem::path exe_;
};

inline std::filesystem::path RuntimeFolder(const ProgramFolderWithSkins& folder) {
  const auto runtime = folder.path() / "runtime";
  std::filesystem::create_directory(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  return runtime;
}

}  // namespace tarsel::testing
