// What a skinned dialog learns of the window that opens it.
#pragma once

#include <filesystem>

#include "platform/window_host.h"
#include "skin/language.h"

namespace tarsel {

struct DialogOwner {
  // The window the dialog is owned by, placed over and modal to.
  WindowHost& window;
  // The interface language: the dialog's texts and its skin folder follow it.
  Language language = Language::English;
  // The folder of the executable, ending in '/': skins and data files live there.
  std::filesystem::path programFolder;
};

}  // namespace tarsel
