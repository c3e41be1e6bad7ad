#include "config/program_folder.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tarsel {

namespace {

// The installed resources relative to the installed executable (set by the build from its
// install directories).
#ifndef TARSEL_RESOURCES_FROM_BINARY
#define TARSEL_RESOURCES_FROM_BINARY "../share/tarsel"
#endif

std::filesystem::path WithSeparator(const std::filesystem::path& folder) {
  if (folder.empty()) return folder;
  return folder.lexically_normal() / "";
}

}  // namespace

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !executable.has_parent_path()) return {};
  // Appending an empty element leaves the trailing separator.
  return executable.parent_path() / "";
}

ProgramFolders DecideProgramFolders(const ProgramFolderFacts& facts) {
  const std::filesystem::path beside = WithSeparator(facts.executableFolder);
  if (facts.holdsSkins && facts.writable) return {beside, beside, false};
  ProgramFolders folders;
  folders.perUser = true;
  const std::filesystem::path dataHome = UserDataHome(facts.env);
  folders.data = dataHome.empty() ? dataHome : WithSeparator(dataHome / "tarsel");
  // A read-only folder that holds the skins (an unpacked copy owned by someone else) still
  // serves them; otherwise they come from the installation's shared data.
  if (facts.holdsSkins) {
    folders.resources = beside;
  } else if (!beside.empty()) {
    folders.resources = WithSeparator(beside / TARSEL_RESOURCES_FROM_BINARY);
  }
  return folders;
}

ProgramFolders FindProgramFolders() {
  ProgramFolderFacts facts;
  facts.executableFolder = ProgramFolder();
  std::error_code error;
  facts.holdsSkins = !facts.executableFolder.empty() &&
                     std::filesystem::is_directory(facts.executableFolder / "png", error);
  facts.writable =
      !facts.executableFolder.empty() && ::access(facts.executableFolder.c_str(), W_OK) == 0;
  facts.env = ReadUserEnvironment();
  return DecideProgramFolders(facts);
}

int PrepareDataFolder(const ProgramFolders& folders) {
  if (folders.data.empty()) return ENOENT;
  if (folders.perUser) return CreatePrivateFolders(folders.data);
  std::error_code error;
  return std::filesystem::is_directory(folders.data, error) ? 0 : ENOENT;
}

}  // namespace tarsel
