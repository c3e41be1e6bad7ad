// tarsel copied into a temporary program folder beside the generated skins, with a private
// XDG_RUNTIME_DIR and HOME, for tests that run the real program and the simulator as processes;
// both processes are stopped when the sandbox goes away.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <filesystem>

#include "support/no_session_bus.h"
#include "support/skin_folder_fixture.h"

namespace tarsel::testing {

struct ProgramSandbox {
  ProgramSandbox() {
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
    env.remove("XDG_CACHE_HOME");
    env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(kNoSessionBus));
  }
  ~ProgramSandbox() {
    program.kill();
    program.waitForFinished(3000);
    simulator.terminate();
    simulator.waitForFinished(5000);
  }
  ProgramSandbox(const ProgramSandbox&) = delete;
  ProgramSandbox& operator=(const ProgramSandbox&) = delete;

  ProgramFolderWithSkins folder;
  std::filesystem::path runtime, home;
  QProcessEnvironment env;
  QProcess simulator, program;
};

}  // namespace tarsel::testing
