/*
 * Reads whether profiles follow focus, and the fallback profile name, from a settings reader or
 * from the settings file read afresh. It writes either key back through the general settings
 * writer.
 */
#include "profiles/follow_focus_settings.h"

#include <span>
#include <system_error>
#include <vector>

#include "config/settings_file_text.h"
#include "config/settings_text.h"
#include "config/utf_text.h"

namespace tarsel {

FollowFocusSettings ReadFollowFocusSettings(const SettingsReader& settings) {
  FollowFocusSettings result;
  result.followFocus = settings.ReadString(kFollowFocusKey).value_or("") == "true";
  if (const auto fallback = settings.ReadString(kFocusFallbackProfileKey)) {
    result.fallbackProfile = Utf8ToUtf16(*fallback).value_or(u"");
  }
  return result;
}

FollowFocusSettings ReadFollowFocusSettingsFile(const std::filesystem::path& settingsFile) {
  std::optional<std::string> text = ReadSettingsFileText(settingsFile);
  // Without text from the file the result is the default: following off and an empty fallback.
  if (!text) return {};
  return ReadFollowFocusSettings(SettingsFileText(std::move(*text)));
}

FileStatus WriteFollowFocusSetting(const std::filesystem::path& settingsFile, std::string_view key,
                                   std::string_view value) {
  return WriteGeneralSettingToFile(settingsFile, key, value);
}

}  // namespace tarsel
