// The machine services the application runs on, handed to the application object by main().
#pragma once

#include <filesystem>
#include <functional>

#include "config/autostart_entry.h"
#include "platform/device_change.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/settings_reader.h"
#include "platform/shell.h"
#include "platform/single_instance.h"
#include "platform/tray.h"
#include "platform/window_host.h"

namespace tarsel {

class KeyboardSession;

struct AppServices {
  WindowFactory& windows;
  Dialogs& dialogs;
  Tray& tray;
  Shell& shell;
  Launcher& launcher;
  const SettingsReader& settings;
  SingleInstanceGuard& instanceGuard;
  DeviceChangeSource& deviceChanges;
  KeyboardSession& device;
  // The user's data files (keymap.bin, MacroDefine.bin, Configure/), ending in '/'.
  std::filesystem::path programFolder;
  // What the program only reads: the skins under png/ and VER.bin, ending in '/'. The same
  // folder as programFolder in a build tree or a portable folder (see config/program_folder.h).
  std::filesystem::path resourceFolder;
  // Start at login, turned on and off from the tray menu.
  AutostartPlace autostart;
};

}  // namespace tarsel
