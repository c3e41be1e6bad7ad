// tarselctl: scripting the keyboard from a shell over the same core as the program.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "config/language.h"
#include "control/command_result.h"
#include "platform/device_change.h"
#include "platform/hid.h"

namespace tarsel {

struct ToolEnvironment {
  std::filesystem::path programFolder;  // where keymap.bin is looked for (the data folder)
  std::function<std::unique_ptr<HidTransport>()> makeTransport;
  // Sources of arrival and removal for `watch`.
  std::function<std::vector<std::unique_ptr<DeviceChangeSource>>()> makeChangeSources;
  std::ostream& out;
  std::ostream& err;
  // Called by `watch` before it starts any thread, with a function (callable from any thread)
  // that ends it: main() arranges its signal handling here.
  std::function<void(std::function<void()> stop)> onWatchStarted;
  std::filesystem::path resourceFolder;  // the skins and VER.bin, for `folders`
  std::filesystem::path autostartEntry;  // the start-at-login entry; empty when none is known
  std::filesystem::path program;         // the tarsel that start at login runs
  // The window's language setting: the message for a keyboard closed to this user follows it.
  Language language = Language::English;
  // programFolder is the user's own data folder, made (mode 0700) when a command writes there.
  bool perUserDataFolder = false;
  // The window's settings file (FollowFocus, FocusFallbackProfile); empty when none is known.
  std::filesystem::path settingsFile = {};
  // The running program's control socket: while it runs, the keyboard commands go through it.
  // Empty: the tool always opens the keyboard itself.
  std::filesystem::path controlSocket = {};
  // The user's runtime folder ($XDG_RUNTIME_DIR), where the running program tells what its SDK
  // server does; empty when none is known.
  std::filesystem::path runtimeFolder = {};
};

// args excludes the program name.
int RunTarselctl(const std::vector<std::string>& args, ToolEnvironment& environment);

}  // namespace tarsel
