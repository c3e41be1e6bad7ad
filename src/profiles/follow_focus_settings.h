// Whether profiles follow the focused application, and the profile other applications get: two
// keys beside Language in the window's settings file.
#pragma once

#include <string>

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

}  // namespace tarsel
