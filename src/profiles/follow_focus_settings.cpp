#include "profiles/follow_focus_settings.h"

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

}  // namespace tarsel
