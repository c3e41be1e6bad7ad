// Whether profiles follow the focused application, and the profile other applications get: two
// keys beside Language in the window's settings file.
#pragma once

#include <filesystem>
#include <string>

#include "config/file_status.h"
#include "platform/settings_reader.h"

namespace tarsel {

inline constexpr char kFollowFocusKey[] = "FollowFocus";
inline constexpr char kFocusFallbackProfileKey[] = "FocusFallbackProfile";

struct FollowFocusSettings {
  bool followFocus = false;
  std::u16string fallbackProfile;  // empty: other applications leave the keyboard as it is
  friend bool operator==(const FollowFocusSettings&, const FollowFocusSettings&) = default;
};

// "true" turns following on; anything else, or no key, leaves it off. A fallback name that is not
// UTF-8 names no profile.
FollowFocusSettings ReadFollowFocusSettings(const SettingsReader& settings);

// The same from the settings file itself, read afresh (a missing file holds the defaults).
FollowFocusSettings ReadFollowFocusSettingsFile(const std::filesystem::path& settingsFile);

// Writes one of the two settings into the settings file, keeping every other line.
[[nodiscard]] FileStatus WriteFollowFocusSetting(const std::filesystem::path& settingsFile,
                                                 std::string_view key, std::string_view value);

}  // namespace tarsel
