// What a skinned dialog learns of the window that opens it.
#pragma once

#include <filesystem>

#include "config/language.h"
#include "platform/window_host.h"

namespace tarsel {

struct DialogOwner {
  // The window the dialog is owned by, placed over and modal to.
  WindowHost& window;
  // The interface language: the dialog's texts and its skin folder follow it.
  Language language = Language::English;
  // The user's data files, ending in '/'.
  std::filesystem::path programFolder;
  // The skins (png/...), ending in '/'; the same folder as programFolder in a build tree or a
  // portable folder (see config/program_folder.h).
  std::filesystem::path resourceFolder;
};

}  // namespace tarsel
