// Where the program's files live. In a build tree or an unpacked portable folder (the executable's
// folder holds the skins and is writable) everything sits beside the executable. Installed, the
// user's keymap.bin, MacroDefine.bin and Configure/ live in $XDG_DATA_HOME/tarsel/, and the
// skins and VER.bin are read from the installation's share/tarsel/.
#pragma once

#include <filesystem>

#include "config/user_folders.h"

namespace tarsel {

// The folder of the running executable, ending in '/'. Empty when it cannot be found.
std::filesystem::path ProgramFolder();

// Every folder below ends in '/'.
struct ProgramFolders {
  // The user's files: keymap.bin, MacroDefine.bin, Configure/. Empty when no home folder is
  // known, so that nothing is ever written relative to the working directory.
  std::filesystem::path data;
  // What the program only reads: png/english/, png/chinese/, VER.bin.
  std::filesystem::path resources;
  // True when the data folder is the user's own rather than the executable's folder.
  bool perUser = false;
};

// What the decision looks at, gathered by FindProgramFolders.
struct ProgramFolderFacts {
  std::filesystem::path executableFolder;
  bool holdsSkins = false;  // executableFolder/png/ is a folder
  bool writable = false;    // this user may create files in executableFolder
  UserEnvironment env;
};

// The one place that decides where the files live.
ProgramFolders DecideProgramFolders(const ProgramFolderFacts& facts);

// The folders of this process: the facts of ProgramFolder() and the environment, decided.
ProgramFolders FindProgramFolders();

// Makes sure the data folder exists; a per-user folder is created with mode 0700. Returns the
// errno of the failing step, 0 on success.
[[nodiscard]] int PrepareDataFolder(const ProgramFolders& folders);

}  // namespace tarsel
