/*
 * Reads the settings file's bytes up to a size bound and rewrites one [General] key in it.
 * SettingsFileText answers lookups from text captured once. WriteGeneralSettingToFile reads the
 * current bytes, merges the key in with WithGeneralSetting and hands the whole new text to
 * ReplaceFileAtomically. A file that is not there counts as empty text, so the first write yields
 * just a [General] header and the key line.
 */
#include "config/settings_file_text.h"

#include <cstdint>
#include <span>
#include <system_error>
#include <vector>

#include "config/atomic_file.h"
#include "config/settings_text.h"

namespace tarsel {
namespace {

// A settings file is a few lines; anything larger is no settings file of ours.
constexpr std::size_t kMaxSettingsBytes = std::size_t{1} << 20;

}  // namespace

std::optional<std::string> SettingsFileText::ReadString(std::string_view key) const {
  return ReadGeneralSetting(text_, key);
}

std::optional<std::string> ReadSettingsFileText(const std::filesystem::path& settingsFile) {
  std::vector<uint8_t> bytes;
  if (!ReadFilePrefix(settingsFile, kMaxSettingsBytes, bytes).ok()) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

FileStatus WriteGeneralSettingToFile(const std::filesystem::path& settingsFile,
                                     std::string_view key, std::string_view value) {
  std::vector<uint8_t> bytes;
  std::error_code error;
  // symlink_status does not follow a link, so a symbolic link, even one whose target is gone,
  // takes the read path instead of being treated as a new file. A status error leaves the file
  // counted as absent and the bytes empty.
  if (std::filesystem::exists(std::filesystem::symlink_status(settingsFile, error))) {
    if (FileStatus read = ReadFilePrefix(settingsFile, kMaxSettingsBytes, bytes); !read.ok()) {
      return read;
    }
  } else if (settingsFile.has_parent_path()) {
    std::filesystem::create_directories(settingsFile.parent_path(), error);
  }
  const std::string text = WithGeneralSetting(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), key,
      EncodeSettingValue(value));
  return ReplaceFileAtomically(
      settingsFile, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace tarsel
