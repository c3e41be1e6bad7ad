/*
 * Resolves the user's base folders from environment variables, falling back to the home folder,
 * and creates private folders one step at a time. ReadUserEnvironment captures the variables once;
 * the three *Home functions then choose a folder through BaseFolder without reading the
 * environment again.
 */
#include "config/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace tarsel {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// Looks up the real user ID in the password database. Any lookup failure, or a missing home field,
// gives an empty string, which BaseFolder treats as no home.
std::string AccountHome() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir) {
    return {};
  }
  return found->pw_dir;
}

// A relative value counts as unset: with XDG_DATA_HOME=data and HOME=/home/u the result is
// /home/u/.local/share. When both are relative or empty, the result is an empty path.
std::filesystem::path BaseFolder(const std::string& variable, const std::string& home,
                                 const char* fallback) {
  const std::filesystem::path chosen(variable);
  if (!variable.empty() && chosen.is_absolute()) return chosen.lexically_normal();
  const std::filesystem::path homeFolder(home);
  if (home.empty() || !homeFolder.is_absolute()) return {};
  return (homeFolder / fallback).lexically_normal();
}

}  // namespace

UserEnvironment ReadUserEnvironment() {
  UserEnvironment env{Variable("HOME"), Variable("XDG_DATA_HOME"), Variable("XDG_CONFIG_HOME"),
                      Variable("XDG_CACHE_HOME")};
  if (env.home.empty()) env.home = AccountHome();
  return env;
}

std::filesystem::path UserDataHome(const UserEnvironment& env) {
  return BaseFolder(env.xdgDataHome, env.home, ".local/share");
}

std::filesystem::path UserConfigHome(const UserEnvironment& env) {
  return BaseFolder(env.xdgConfigHome, env.home, ".config");
}

std::filesystem::path UserCacheHome(const UserEnvironment& env) {
  return BaseFolder(env.xdgCacheHome, env.home, ".cache");
}

int CreatePrivateFolders(const std::filesystem::path& folder) {
  if (folder.empty()) return ENOENT;
  std::filesystem::path partial;
  for (const std::filesystem::path& part : folder.lexically_normal()) {
    if (part.empty()) continue;
    partial /= part;
    // An existing component is accepted whatever kind it is; the stat below rejects a final path
    // that is not a directory with ENOTDIR.
    if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
    return errno;
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

}  // namespace tarsel
