// The machine services the application runs on, handed to the application object by main().
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "config/autostart_entry.h"
#include "platform/device_change.h"
#include "platform/dialogs.h"
#include "platform/file_watch.h"
#include "platform/focus_source.h"
#include "platform/key_source.h"
#include "platform/launcher.h"
#include "platform/sdk_sharing.h"
#include "platform/settings_reader.h"
#include "platform/shell.h"
#include "platform/single_instance.h"
#include "platform/tray.h"
#include "platform/window_host.h"

namespace tarsel {

class KeyboardSession;

// The desktop the program runs on: the machine's services apart from the keyboard, and the folders
// it works in. main() builds it once; it is handed on whole to the window and the dialogs.
struct ProgramDesktop {
  WindowFactory& windows;
  Dialogs& dialogs;
  Tray& tray;
  Shell& shell;
  Launcher& launcher;
  const SettingsReader& settings;
  SingleInstanceGuard& instanceGuard;
  DeviceChangeSource& deviceChanges;
  // Key capture for the dialogs that record keys.
  KeySource& keys;
  // The user's data files (keymap.bin, MacroDefine.bin, Configure/), ending in '/'.
  std::filesystem::path programFolder;
  // What the program only reads: the skins under png/ and VER.bin, ending in '/'. The same
  // folder as programFolder in a build tree or a portable folder (see config/program_folder.h).
  std::filesystem::path resourceFolder;
  // The user's home folder: where file pickers start.
  std::string homeFolder;
  // Start at login, turned on and off from the tray menu.
  AutostartPlace autostart;
  // Where the focused application comes from; none where the desktop offers no way.
  FocusSource* focus = nullptr;
  // Tells of edits of the profiles' application lists and of the settings file.
  FileWatch* fileWatch = nullptr;
  // The settings file the Language, FollowFocus and FocusFallbackProfile keys live in; empty
  // when none is known.
  std::filesystem::path settingsFile = {};
  // Told on the UI thread of what the keyboard does, in the words `tarselctl watch` prints:
  // "key N" for a key bound to a host action, "connected" once its configuration is read,
  // "removed" when it goes. Empty when nobody listens.
  std::function<void(const std::string& event)> keyboardEvents = {};
  // Sharing the lighting with RGB programs; none where the program runs no SDK server.
  SdkSharing* sdkSharing = nullptr;
};

// What the application object and the main window run on: the desktop, and beside it the
// session with the keyboard.
struct AppServices : ProgramDesktop {
  KeyboardSession& device;
};

}  // namespace tarsel
