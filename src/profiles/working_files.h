// The program's own files in its data folder (keymap.bin, MacroDefine.bin and everything in
// Configure/), which an export chosen in a file picker must never replace.
#pragma once

#include <filesystem>

namespace tarsel {

// Whether writing target would replace one of them: the same path once links and "." or ".."
// are resolved, a link to one of them, another name (hard link) of one of them, or any path
// inside Configure/.
bool WouldReplaceWorkingFile(const std::filesystem::path& dataFolder,
                             const std::filesystem::path& target);

}  // namespace tarsel
