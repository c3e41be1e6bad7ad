// tarselctl: the keyboards found, reading, showing, applying and setting configurations, and
// watching key events, from a shell.
#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <thread>

#include "cli/tarselctl.h"
#include "config/autostart_entry.h"
#include "config/program_folder.h"
#include "config/user_folders.h"
#include "keyboards/keyboard_sources.h"
#include "posix/control_server.h"
#include "posix/settings_file.h"

int main(int argc, char** argv) {
  std::thread signalWaiter;
  const tarsel::UserEnvironment user = tarsel::ReadUserEnvironment();
  const tarsel::ProgramFolders folders = tarsel::FindProgramFolders();
  tarsel::ToolEnvironment environment{folders.data,
                                      tarsel::MakeKeyboardTransport,
                                      tarsel::MakeKeyboardChangeSources,
                                      std::cout,
                                      std::cerr,
                                      [&](std::function<void()> stop) {
                                        sigset_t signals;
                                        sigemptyset(&signals);
                                        sigaddset(&signals, SIGINT);
                                        sigaddset(&signals, SIGTERM);
                                        // Blocks SIGINT and SIGTERM in this thread before watch
                                        // starts any thread, so every thread made later inherits
                                        // the mask and the signals stay pending for sigwait
                                        // instead of ending the process.
                                        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
                                        signalWaiter =
                                            std::thread([signals, stop = std::move(stop)] {
                                              int signal = 0;
                                              // Waits until either signal arrives, then calls the
                                              // stop function that watch handed over to end it.
                                              sigwait(&signals, &signal);
                                              stop();
                                            });
                                      },
                                      folders.resources,
                                      tarsel::AutostartEntryPath(user),
                                      tarsel::ProgramFolder() / "tarsel"};
  // The same setting the window reads its language from.
  environment.perUserDataFolder = folders.perUser;
  environment.controlSocket = tarsel::DefaultControlSocketPath();
  const std::filesystem::path configHome = tarsel::UserConfigHome(user);
  // Without a known config home, settingsFile stays empty and the language stays at its English
  // default.
  if (!configHome.empty()) {
    environment.settingsFile = configHome / "Brenmor.conf";
    environment.language = tarsel::ReadLanguage(tarsel::SettingsFile(environment.settingsFile));
  }
  // Only an absolute path is taken; an unset, empty or relative XDG_RUNTIME_DIR leaves
  // runtimeFolder empty.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
    environment.runtimeFolder = runtime;
  }
  const int code =
      tarsel::RunTarselctl(std::vector<std::string>(argv + 1, argv + argc), environment);
  // The waiter exists only when watch called onWatchStarted; other commands return with nothing to
  // join.
  if (signalWaiter.joinable()) signalWaiter.join();
  return code;
}
